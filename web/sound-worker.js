// Makes the game's sounds away from the page's main thread, with the game's own module: the page posts the
// compiled module (no second download, no second compile) and the script to run it with; each clip's 16-bit
// samples come back, in the order the game wants them, as they are made. The worker ends itself when all are.
'use strict';
self.onmessage = function (event) {
  const module = event.data && event.data.module;
  const script = event.data && event.data.script;
  if (!(module instanceof WebAssembly.Module) || typeof script !== 'string') return;
  self.onmessage = null;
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
      self.postMessage({ done: count });
      self.close();
    },
    print: function () {},
    printErr: function (text) { console.warn('sound worker: ' + text); },
  };
  importScripts(script);
};
