// The page shell: starts the game module with a loading bar, keeps the page from scrolling or zooming under the
// player's fingers, resumes sound on the first touch and exposes the game's state to the page.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var loading = document.getElementById('loading');

  // The bar only moves forward: the art may still be arriving while the module already starts.
  var shown = 0;
  function progress(fraction, text) {
    shown = Math.max(shown, Math.min(1, fraction));
    fill.style.width = Math.round(shown * 100) + '%';
    if (text !== undefined) status.textContent = text;
  }

  // ?scene=Test_Game&seed=5 becomes --scene Test_Game --seed 5. ?replay asks the player for the file instead.
  var query = new URLSearchParams(window.location.search);
  function argumentsFromQuery() {
    var args = [];
    query.forEach(function (value, key) {
      if (key === 'replay') return;
      args.push('--' + key);
      if (value !== '') args.push(value);
    });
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
      button.textContent = 'Choose a replay…';
      button.addEventListener('click', function () { input.click(); });
      input.addEventListener('change', function () {
        var file = input.files && input.files[0];
        if (!file) return;
        file.text().then(function (text) {
          button.remove();
          input.remove();
          done({ name: file.name, text: text });
        });
      });
      loading.appendChild(button);
      loading.appendChild(input);
      progress(shown, 'Pick the replay to play back');
    });
  }

  // Browsers keep sound suspended until the player touches the page; iPhones only start it from a touch's end.
  var audioContexts = [];
  ['AudioContext', 'webkitAudioContext'].forEach(function (name) {
    var Original = window[name];
    if (!Original || Original.__featherway) return;
    var Tracked = function (options) {
      var context = options === undefined ? new Original() : new Original(options);
      audioContexts.push(context);
      return context;
    };
    Tracked.prototype = Original.prototype;
    Tracked.__featherway = true;
    window[name] = Tracked;
  });
  function resumeAudio() {
    audioContexts.forEach(function (c) {
      if (c.state !== 'running' && c.state !== 'closed') c.resume().catch(function () {});
    });
    if (typeof Module._fw_resume_audio === 'function') Module._fw_resume_audio();
    if (typeof Module.onUserGesture === 'function') Module.onUserGesture();
  }
  ['touchstart', 'touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  });

  // A touch on the page never scrolls, zooms or opens a menu.
  function prevent(e) { e.preventDefault(); }
  document.addEventListener('touchmove', prevent, { passive: false });
  document.addEventListener('gesturestart', prevent, { passive: false });
  document.addEventListener('dblclick', prevent, { passive: false });
  canvas.addEventListener('contextmenu', prevent);
  // Asking for the lost context back; the game makes its textures again once it returns.
  canvas.addEventListener('webglcontextlost', prevent, false);

  // What the page downloads, in bytes before compression (the build writes them into the page): the module and
  // the art's vector sources arrive together and share the first part of the bar; rasterising the art takes the
  // rest, then the game starts.
  var sizes = { wasm: Number(document.body.dataset.wasmBytes) || 0, art: Number(document.body.dataset.artBytes) || 0 };
  var received = { wasm: 0, art: 0 };
  function downloaded(which, bytes) {
    received[which] = bytes;
    var total = sizes.wasm + sizes.art;
    if (!total) return;
    var fraction = Math.min(1, (received.wasm + received.art) / total);
    if (0.6 * fraction >= shown) progress(0.6 * fraction, 'Loading… ' + Math.round(100 * fraction) + '%');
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
    if (!failed) fail('The game could not load: ' + (e && e.message ? e.message : e));
  }

  var artSources = download('art/sources.json', 'art').then(function (bytes) {
    var text = new TextDecoder().decode(bytes);
    try {
      return JSON.parse(text);
    } catch (e) {
      throw new Error('art/sources.json is not JSON');
    }
  });
  artSources.catch(function () {});  // reported once the module asks for it

  // The module's code downloads while featherway.js does; it is compiled once that asks for it.
  var wasmBytes = download('featherway.wasm', 'wasm');
  wasmBytes.catch(function () {});
  function instantiateWasm(imports, done) {
    wasmBytes.then(function (bytes) {
      progress(0.62, 'Starting…');
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      done(result.instance, result.module);
    }).catch(loadFailed);
    return {};
  }

  // The module is ready but main has not run: the pictures go in first, so the first scene has them.
  function startGame() {
    artSources.then(function (sources) {
      progress(0.65, 'Drawing the pictures…');
      return fwLoadArt(Module, sources, function (done, total) {
        if (total) progress(0.65 + 0.33 * done / total, 'Drawing the pictures…');
      });
    }).then(function (pictures) {
      window.featherway.pictures = pictures;
      if (!query.has('replay')) return argumentsFromQuery();
      return pickReplay().then(function (file) {
        Module.ccall('fw_provide_file', null, ['string', 'string'], [file.name, file.text]);
        return argumentsFromQuery().concat(['--replay', file.name]);
      });
    }).then(function (args) {
      progress(0.99, 'Starting…');
      Module.callMain(args);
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
    },
    onGameFailed: function (text) { fail(text); },
    onAbort: function (what) { fail('The game stopped: ' + what); },
  };

  window.featherway = {
    running: false,
    pictures: 0,  // how many pictures the art has once the page has drawn them
    // The game's state as the desktop's --dump-state writes it.
    state: function () {
      if (!Module._fw_dump_state) return null;
      return JSON.parse(Module.UTF8ToString(Module._fw_dump_state()));
    },
    resumeAudio: resumeAudio,
  };

  progress(0.02, 'Loading…');
  var script = document.createElement('script');
  script.src = 'featherway.js';
  script.onerror = function () { fail('The game could not load (featherway.js).'); };
  document.body.appendChild(script);
})();
