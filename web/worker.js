// The page's helper, away from its main thread. First it makes a small drawing context of its own: a phone's GPU
// (and a software renderer) can take a long moment to get ready for the first one, and the page waits for this
// one instead of blocking on its own. Then it makes the game's sounds with the game's own module: the page posts
// the compiled module (no second download, no second compile) and the script to run it with; each clip's 16-bit
// samples come back, in the order the game wants them, as they are made. Then it ends itself, from its own
// thread, so its memory (a whole module's) goes and the page's thread never waits for it to be taken down.
'use strict';

// A context and a linked program get the GPU's drawing and its shader compiler going.
function warm() {
  try {
    const gl = new OffscreenCanvas(4, 4).getContext('webgl');
    if (!gl) return false;
    const shader = (kind, text) => {
      const s = gl.createShader(kind);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, 'attribute vec2 a; void main() { gl_Position = vec4(a, 0.0, 1.0); }'));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'));
    gl.linkProgram(p);
    return !!gl.getProgramParameter(p, gl.LINK_STATUS);
  } catch (e) {
    return false;
  }
}

function makeSounds(module, script) {
  self.Module = {
    instantiateWasm: function (imports, done) {
      WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); },
        function (e) { self.postMessage({ failed: String(e) }); self.close(); });
      return {};
    },
    onRuntimeInitialized: function () {
      const M = self.Module, count = M._fw_sound_count();
      for (let i = 0; i < count; i++) {
        const at = M._fw_sound_make(i), n = M._fw_sound_samples(i);
        if (!at || n <= 0) continue;
        const pcm = M.HEAP16.slice(at >> 1, (at >> 1) + n);
        self.postMessage({ index: i, pcm: pcm }, [pcm.buffer]);
      }
      self.postMessage({ done: count, memory: M.HEAPU8.length });
      self.close();
    },
    print: function () {},
    printErr: function (text) { console.warn('sound worker: ' + text); },
  };
  load(script, 500);
}

// A dropped network must not leave the game silent: asked again, less often each time.
function load(script, wait) {
  try {
    importScripts(script);
  } catch (e) {
    self.postMessage({ retrying: String(e) });
    setTimeout(load, wait, script, Math.min(2 * wait, 15000));
  }
}

self.onmessage = function (event) {
  const m = event.data || {};
  if (m.warm) {
    self.postMessage({ warm: warm() });
  } else if (m.module instanceof WebAssembly.Module && typeof m.script === 'string') {
    self.onmessage = null;
    makeSounds(m.module, m.script);
  }
};
