// The browser build's art: instead of downloading atlas pages, the page rasterises the game's vector sources
// (art/sources.json, one object of name -> SVG text) and hands the pixels to the engine, which packs them into
// atlases exactly as the desktop build does. featherway.js carries this file (--pre-js), so the page calls
//
//   await fwLoadArt(Module, 'art/sources.json', (done, total) => ...);   // before main builds the first scene
//
// `source` is the sources' URL or the object itself (a page that fetched it alongside the module). It needs the
// link flags -sEXPORTED_FUNCTIONS=_main,_malloc,_free (the fw_art_* functions are kept alive by the engine) and
// -sEXPORTED_RUNTIME_METHODS=ccall. A picture that does not rasterise is left out with a warning; sources that
// cannot be fetched or read reject the promise. Resolves to the number of pictures the engine has.
async function fwLoadArt(Module, source, onProgress) {
  let sources = source;
  if (typeof source === 'string') {
    const response = await fetch(source);
    if (!response.ok) throw new Error('art sources: ' + source + ' ' + response.status);
    sources = await response.json();
  }
  if (!sources || typeof sources !== 'object') throw new Error('art sources: not a JSON object of pictures');
  const entries = Object.entries(sources);
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d', {willReadFrequently: true});
  const report = (done) => {
    if (onProgress) onProgress(done, entries.length);
  };
  report(0);
  // The browser decodes several pictures at once; they are drawn and handed over one at a time, in order.
  const decoded = entries.map((e) => decodeSvg(e[0], e[1]));
  Module.ccall('fw_art_begin', null, [], []);
  for (let i = 0; i < entries.length; i++) {
    const name = entries[i][0], svg = entries[i][1];
    const picture = await decoded[i];
    decoded[i] = null;
    if (picture) {
      try {
        // (no destructuring: emscripten's JS minifier drops it)
        const img = picture.img, w = picture.w, h = picture.h;
        canvas.width = w;
        canvas.height = h;
        ctx.clearRect(0, 0, w, h);
        ctx.drawImage(img, 0, 0, w, h);
        const pixels = ctx.getImageData(0, 0, w, h).data;  // straight alpha, top row first
        const ptr = Module._malloc(pixels.length);
        Module.HEAPU8.set(pixels, ptr);
        Module.ccall('fw_art_add', 'number', ['string', 'string', 'number', 'number', 'number'],
                     [name, svg, ptr, w, h]);
        Module._free(ptr);
      } catch (e) {
        console.warn('art: ' + name + ' did not rasterise: ' + e);
      }
    }
    report(i + 1);
  }
  canvas.width = canvas.height = 0;
  return Module.ccall('fw_art_end', 'number', [], []);
}

// The decoded image of one source at the size its root <svg> gives, or null (with a warning) when there is none.
async function decodeSvg(name, svg) {
  if (typeof svg !== 'string') {
    console.warn('art: ' + name + ' has no SVG text');
    return null;
  }
  const root = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
  const w = Math.round(parseFloat(root.getAttribute('width')));
  const h = Math.round(parseFloat(root.getAttribute('height')));
  if (!(w > 0 && h > 0)) {
    console.warn('art: ' + name + ' left out: the <svg> element needs width and height in pixels');
    return null;
  }
  const url = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
  try {
    const img = new Image(w, h);
    img.src = url;
    await img.decode();
    return {img: img, w: w, h: h};
  } catch (e) {
    console.warn('art: ' + name + ' did not rasterise: ' + e);
    return null;
  } finally {
    URL.revokeObjectURL(url);
  }
}

if (typeof module !== 'undefined') module.exports = {fwLoadArt};
