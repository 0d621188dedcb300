// The page shell: starts the game module with a loading bar, keeps the page from scrolling or zooming under the
// player's fingers, resumes sound on the first touch and exposes the game's state to the page.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var loading = document.getElementById('loading');

  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + '%';
    if (text !== undefined) status.textContent = text;
  }

  // ?scene=Test_Game&seed=5 becomes --scene Test_Game --seed 5.
  function argumentsFromQuery() {
    var args = [];
    new URLSearchParams(window.location.search).forEach(function (value, key) {
      args.push('--' + key);
      if (value !== '') args.push(value);
    });
    return args;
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

  function fail(text) {
    loading.classList.remove('done');
    fill.style.background = '#c0504d';
    progress(1, text);
  }

  // Fetches the module with progress for the bar, then compiles it.
  function instantiateWasm(imports, done) {
    var url = 'featherway.wasm';
    fetch(url).then(function (response) {
      if (!response.ok) throw new Error('featherway.wasm: ' + response.status);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !total) return response.arrayBuffer();
      var reader = response.body.getReader();
      var chunks = [], received = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var bytes = new Uint8Array(received), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(r.value);
          received += r.value.length;
          progress(0.85 * received / total, 'Loading… ' + Math.round(100 * received / total) + '%');
          return pump();
        });
      }
      return pump();
    }).then(function (bytes) {
      progress(0.9, 'Starting…');
      return WebAssembly.instantiate(bytes, imports);
    }).then(function (result) {
      done(result.instance, result.module);
    }).catch(function (e) {
      fail('The game could not load: ' + e.message);
    });
    return {};
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: argumentsFromQuery(),
    instantiateWasm: instantiateWasm,
    // Packaged data files report "(done/total)" here while they arrive.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) progress(0.85 * Number(m[1]) / Number(m[2]), 'Loading…');
    },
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
