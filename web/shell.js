// The page shell: starts the game module with a loading bar, keeps the page from scrolling, zooming or opening
// menus under the player's fingers, resumes sound on the first touch, holds the game still while the page is
// hidden or the phone is upright (asking to turn it), keeps the game for offline play (sw.js) and exposes the
// game's state to the page.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var loading = document.getElementById('loading');
  var turn = document.getElementById('turn');

  // The page speaks the game's language: the address's ?lang=, else the player's saved setting, else Chinese.
  var query = new URLSearchParams(window.location.search);
  var words = {
    zh: {
      loading: '加载中…', starting: '正在启动…', drawing: '正在绘制画面…', pick: '请选择要回放的录像',
      choose: '选择录像…', failed: '游戏未能加载：', stopped: '游戏已停止：', turn: '请把手机横过来',
    },
    en: {
      loading: 'Loading…', starting: 'Starting…', drawing: 'Drawing the pictures…', pick: 'Pick the replay to play back',
      choose: 'Choose a replay…', failed: 'The game could not load: ', stopped: 'The game stopped: ',
      turn: 'Please turn your phone sideways',
    },
  };
  var lang = (function () {
    var asked = query.get('lang');
    if (asked in words) return asked;
    try {
      var saved = JSON.parse(window.localStorage.getItem('featherway/save') || '{}');
      if (saved && saved.language in words) return saved.language;
    } catch (e) { /* a damaged copy is the game's to report */ }
    return 'zh';
  })();
  var say = words[lang];
  document.documentElement.lang = lang;
  turn.setAttribute('aria-label', say.turn);
  var turnText = turn.querySelector('p');
  if (turnText) turnText.textContent = say.turn;

  // The page's helper (worker.js) gets a drawing context of its own at once: getting the GPU ready for the first
  // one can take a phone (and a software renderer) a long moment, which the game's own then need not wait for on
  // this thread. The helper later makes the sounds.
  var helper = null;
  var gpuReady = new Promise(function (resolve) {
    try {
      helper = new Worker('worker.js');
    } catch (e) {
      return resolve(false);
    }
    helper.onmessage = function (event) {
      if (event.data && 'warm' in event.data) resolve(event.data.warm);
    };
    helper.onerror = function () { resolve(false); };
    helper.postMessage({ warm: true });
    setTimeout(function () { resolve(false); }, 3000);  // a helper that cannot draw keeps nothing waiting
  });

  // The drawing buffer gets the size the game draws at before its context is made, so it is not made twice.
  function sizeCanvas() {
    var ratio = Math.min(2, window.devicePixelRatio || 1);
    var r = canvas.getBoundingClientRect();
    var w = Math.round(r.width * ratio), h = Math.round(r.height * ratio);
    if (w > 0 && h > 0 && (canvas.width !== w || canvas.height !== h)) {
      canvas.width = w;
      canvas.height = h;
    }
  }

  // The bar only moves forward: the art may still be arriving while the module already starts.
  var shown = 0;
  function progress(fraction, text) {
    shown = Math.max(shown, Math.min(1, fraction));
    fill.style.width = Math.round(shown * 100) + '%';
    if (text !== undefined) status.textContent = text;
  }

  // ?scene=Test_Game&seed=5 becomes --scene Test_Game --seed 5. ?replay asks the player for the file instead.
  // A friend's challenge comes in the address's fragment (#challenge=fw1.…), which no server ever sees.
  function argumentsFromQuery() {
    var args = [];
    query.forEach(function (value, key) {
      if (key === 'replay') return;
      args.push('--' + key);
      if (value !== '') args.push(value);
    });
    var fragment = window.location.hash.match(/^#challenge=(.*)$/);
    if (fragment) args.push('--challenge', fragment[1]);
    return args;
  }

  // The page has no files of its own: the player picks the replay to play back, and the game reads it from here.
  function pickReplay() {
    return new Promise(function (done) {
      var input = document.createElement('input');
      input.type = 'file';
      input.accept = '.txt,.replay,text/plain';
      input.hidden = true;
      var button = document.createElement('button');
      button.id = 'pick-replay';
      button.textContent = say.choose;
      button.addEventListener('click', function () { input.click(); });
      input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        if (!file) return;
        // Past the game's bound of 16 MB one byte is enough to refuse it.
        file.slice(0, 16777217).text().then(function (text) {
          button.remove();
          input.remove();
          done({ name: file.name, text: text });
        });
      });
      loading.appendChild(button);
      loading.appendChild(input);
      progress(shown, say.pick);
    });
  }

  // Into the module's heap, not its small stack.
  function provideFile(name, text) {
    var at = [name, text].map(function (t) {
      var b = new TextEncoder().encode(t + '\0'), p = Module._malloc(b.length);
      Module.HEAPU8.set(b, p);
      return p;
    });
    Module._fw_provide_file(at[0], at[1]);
    at.forEach(Module._free);
  }

  // --- holding the game still ----------------------------------------------------------------------------------
  // While the page is hidden (another app, the screen locked) or an upright phone shows the overlay, no frame
  // runs and the sound is suspended; the game hears of it as a lost focus, so a run comes back paused.
  var HIDDEN = 1, UPRIGHT = 2;
  var held = 0;
  var upright = window.matchMedia ? matchMedia('(orientation: portrait) and (pointer: coarse)') : null;

  // Browsers keep sound suspended until the player touches the page; iPhones only start it from a touch's end.
  var audioContexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Original = window[name];
    if (!Original || Original.__featherway) return;
    var Tracked = function (options) {
      var context = options === undefined ? new Original() : new Original(options);
      audioContexts.push(context);
      if (held) context.suspend().catch(function () {});
      return context;
    };
    Tracked.prototype = Original.prototype;
    Tracked.__featherway = true;
    window[name] = Tracked;
  });
  function resumeAudio() {
    if (held) return;
    audioContexts.forEach(function (c) {
      if (c.state !== 'running' && c.state !== 'closed') c.resume().catch(function () {});
    });
    if (typeof Module._fw_resume_audio === 'function') Module._fw_resume_audio();
    if (typeof Module.onUserGesture === 'function') Module.onUserGesture();
  }
  ['touchstart', 'touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });

  function hold() {
    var now = (document.visibilityState === 'hidden' ? HIDDEN : 0) | (upright && upright.matches ? UPRIGHT : 0);
    turn.classList.toggle('shown', !!(now & UPRIGHT));
    if (now === held) return;
    var was = held;
    held = now;
    Module.audioHeld = !!held;  // the game's own gesture listener leaves the sound alone meanwhile
    if (typeof Module._fw_web_hold === 'function') Module._fw_web_hold(held);
    if (held && !was) {
      audioContexts.forEach(function (c) { if (c.state === 'running') c.suspend().catch(function () {}); });
    } else if (!held) {
      resumeAudio();
    }
  }
  document.addEventListener('visibilitychange', hold);
  if (upright) {
    if (upright.addEventListener) upright.addEventListener('change', hold);
    else upright.addListener(hold);
  }
  window.addEventListener('resize', hold);

  // A touch on the page never scrolls, zooms, selects text, opens a menu or makes up mouse events, near the edges
  // too (one the browser has taken cannot be prevented).
  function prevent(e) { if (e.cancelable) e.preventDefault(); }
  ['touchstart', 'touchmove', 'touchend'].forEach(function (t) { canvas.addEventListener(t, prevent, { passive: false }); });
  document.addEventListener('touchmove', prevent, { passive: false });
  document.addEventListener('gesturestart', prevent, { passive: false });
  document.addEventListener('dblclick', prevent, { passive: false });
  document.addEventListener('contextmenu', prevent);
  document.addEventListener('selectstart', prevent);
  // Asking for the lost context back; the game makes its textures again once it returns.
  canvas.addEventListener('webglcontextlost', prevent, false);

  // What the page downloads, in bytes before compression (the build writes them into the page): the module and
  // the art arrive together and fill the first part of the bar; drawing what the first screen shows fills the rest.
  var sizes = { wasm: Number(document.body.dataset.wasmBytes) || 0, art: Number(document.body.dataset.artBytes) || 0 };
  var received = { wasm: 0, art: 0 };
  function downloaded(which, bytes) {
    received[which] = bytes;
    var total = sizes.wasm + sizes.art;
    if (!total) return;
    var fraction = Math.min(1, (received.wasm + received.art) / total);
    if (0.6 * fraction >= shown) progress(0.6 * fraction, say.loading + ' ' + Math.round(100 * fraction) + '%');
  }

  // The body of a response, counting its bytes as they arrive.
  function download(url, which) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      // Without the build's figure, an uncompressed response's length will do.
      if (!sizes[which] && !response.headers.get('Content-Encoding'))
        sizes[which] = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body) return response.arrayBuffer();
      var reader = response.body.getReader();
      var chunks = [], count = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var bytes = new Uint8Array(count), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(r.value);
          count += r.value.length;
          downloaded(which, count);
          return pump();
        });
      }
      return pump();
    });
  }

  var failed = false;
  function fail(text) {
    failed = true;
    loading.classList.remove('done');
    fill.style.background = '#c0504d';
    progress(1, text);
  }
  function loadFailed(e) {
    if (!failed) fail(say.failed + (e && e.message ? e.message : e));
  }

  // The loading screen is on the glass before the downloads and the module's work begin: a phone on a slow
  // network shows it at once, not after the game's code has arrived.
  var shownOnce = new Promise(function (resolve) {
    var done = function () { setTimeout(resolve, 0); };
    try {
      new PerformanceObserver(function (list, observer) {
        if (list.getEntries().some(function (e) { return e.name === 'first-contentful-paint'; })) {
          observer.disconnect();
          done();
        }
      }).observe({ type: 'paint', buffered: true });
    } catch (e) {
      requestAnimationFrame(function () { requestAnimationFrame(done); });
    }
    // A page loaded out of sight paints nothing yet and has nobody waiting on its screen; a browser that never
    // reports a paint starts all the same, a little later.
    if (document.visibilityState === 'hidden') done();
    setTimeout(done, 2000);
  });

  var artBundle = shownOnce.then(function () {
    return download('art/sources.json', 'art');
  }).then(function (bytes) {
    try {
      return JSON.parse(new TextDecoder().decode(bytes));
    } catch (e) {
      throw new Error('art/sources.json is not JSON');
    }
  });
  artBundle.catch(function () {});  // reported once the module asks for it

  // The module's code downloads while featherway.js does; it is compiled once that asks for it, and the compiled
  // module is kept for the sound worker.
  var compiled = null;
  var wasmBytes = shownOnce.then(function () {
    return download('featherway.wasm', 'wasm');
  });
  wasmBytes.catch(function () {});
  function instantiateWasm(imports, done) {
    wasmBytes.then(function (bytes) {
      progress(0.62, say.starting);
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      compiled = result.module;
      done(result.instance, result.module);
    }).catch(loadFailed);
    return {};
  }

  // The sounds are made by the helper with the same module, and handed to the game as each is ready.
  function makeSounds() {
    if (!compiled || !helper) return;
    helper.onmessage = function (event) {
      var m = event.data || {};
      if (m.failed) console.warn('sound: ' + m.failed);
      if (m.retrying && !window.featherway.soundRetries++) console.warn('sound: ' + m.retrying);
      if (m.done !== undefined) {
        window.featherway.helperMemory = m.memory || 0;
        helper = null;  // it ends itself once the sounds are made
      }
      if (!m.pcm) return;
      var at = Module._fw_sound_space(m.index);
      if (!at) return;
      Module.HEAP16.set(m.pcm, at >> 1);
      if (Module._fw_sound_provide(m.index)) window.featherway.sounds++;
    };
    helper.onerror = function (e) { console.warn('sound worker: ' + (e.message || e)); };
    helper.postMessage({ module: compiled, script: 'featherway.js' });
  }

  // The module is ready but main has not run: the art's index goes in first, so the first scene knows every
  // sprite; main builds that scene; the pictures it shows are painted; then the frames start.
  var art = null;
  function mark(name) {
    if (window.performance && performance.mark) performance.mark('featherway-' + name);
  }
  // Each step of the start in a task of its own, so that none keeps a tap waiting long.
  function nextTask() {
    return new Promise(function (resolve) { setTimeout(resolve, 0); });
  }
  var moduleReady = false;
  function startGame() {
    moduleReady = true;
    mark('module');
    Promise.all([artBundle, gpuReady, versionChecked]).then(function (ready) {
      art = fwArt(Module, ready[0]);
      window.featherway.pictures = art.register();
      mark('art-index');
      progress(0.64, say.starting);
      return nextTask();
    }).then(function () {
      // The drawing context in a task of its own: making it is a long moment on a phone.
      Module._fw_web_make_context();
      return nextTask();
    }).then(function () {
      if (!query.has('replay')) return argumentsFromQuery();
      return pickReplay().then(function (file) {
        provideFile(file.name, file.text);
        return argumentsFromQuery().concat(['--replay', file.name]);
      });
    }).then(function (args) {
      sizeCanvas();
      Module.callMain(args);
      mark('scene');
      if (failed) return;
      if (held) Module._fw_web_hold(held);  // the game may start upright or hidden
      progress(0.66, say.drawing);
      return nextTask().then(function () {
        Module._fw_prepare_text();
        return art.paintAsked(function (done, total) {
          progress(0.66 + 0.33 * done / total, say.drawing);
        });
      }).then(function () {
        mark('pictures');
        progress(0.99, say.starting);
        Module._fw_run_frames();
        makeSounds();
      });
    }).catch(loadFailed);
  }

  var Module = window.Module = {
    canvas: canvas,
    instantiateWasm: instantiateWasm,
    onRuntimeInitialized: startGame,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onFirstFrame: function () {
      progress(1, '');
      loading.classList.add('done');
      window.featherway.running = true;
      mark('first-frame');
      // The rest of the art between frames, then the service worker.
      art.paintRest().then(keepForOffline);
    },
    onGameFailed: function (text) { fail(text); },
    onAbort: function (what) { fail(say.stopped + what); },
  };

  window.featherway = {
    running: false,
    pictures: 0,  // how many pictures the art has
    sounds: 0,  // how many sounds the worker has made so far
    soundRetries: 0,
    helperMemory: 0,  // bytes of the helper's own module memory, once the sounds are made
    // The game's state as the desktop's --dump-state writes it.
    state: function () {
      if (!moduleReady || !Module._fw_dump_state) return null;
      return JSON.parse(Module.UTF8ToString(Module._fw_dump_state()));
    },
    painted: function () { return art ? art.painted() : 0; },
    // A picture's place in the art's pages (page, x, y, w, h) and its source, for tests.
    picture: function (name) { return art ? art.place(name) : null; },
    // Bytes of the module's memory (it only ever grows).
    wasmMemory: function () { return Module.HEAPU8 ? Module.HEAPU8.buffer.byteLength : 0; },
    resumeAudio: resumeAudio,
  };

  // --- offline -----------------------------------------------------------------------------------------------------
  // The service worker keeps every file of the build. A new version found earlier waits; a page that is only
  // starting (the game waits for this) lets it take over and starts again with it, so a run never changes
  // version under the player.
  var restarting = false;
  var versionChecked = new Promise(function (resolve) {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return resolve();
    // A new version that takes over while the page starts (asked to below, or because the old one's last page
    // just closed) means starting again with it.
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (restarting || window.featherway.running) return;  // playing already: the next start takes it
      restarting = true;
      window.location.reload();
    });
    navigator.serviceWorker.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting) return resolve();
      registration.waiting.postMessage('take-over');
      setTimeout(resolve, 3000);  // a version slow to take over waits for the next start
    }, function () { resolve(); });
  });
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js', { scope: './' }).catch(function (e) {
      console.warn('offline: the service worker did not register (' + e + ')');
    });
  }

  hold();
  progress(0.02, say.loading);
  shownOnce.then(function () {
    var script = document.createElement('script');
    script.src = 'featherway.js';
    script.onerror = function () { fail(say.failed + 'featherway.js'); };
    document.body.appendChild(script);
  });
})();
