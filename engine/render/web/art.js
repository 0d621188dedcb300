// The browser build's art: instead of downloading atlas pages, the page rasterises the game's vector sources
// (assets/art/sources.json, one object of name -> SVG text) and hands the pixels to the engine, which packs them
// into atlases exactly as the desktop build does.
//
//   await fwLoadArt(Module, 'assets/art/sources.json');   // before the first scene is built
//
// Link flags this needs: -sEXPORTED_FUNCTIONS=_main,_malloc,_free (the fw_art_* functions are kept alive by the
// engine) and -sEXPORTED_RUNTIME_METHODS=ccall,HEAPU8.
async function fwLoadArt(Module, url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error('art sources: ' + url + ' ' + response.status);
  const sources = await response.json();
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d', {willReadFrequently: true});
  Module.ccall('fw_art_begin', null, [], []);
  for (const [name, svg] of Object.entries(sources)) {
    const root = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
    const w = Math.round(parseFloat(root.getAttribute('width')));
    const h = Math.round(parseFloat(root.getAttribute('height')));
    if (!(w > 0 && h > 0)) continue;  // the engine logs sources it cannot use; this one has no size at all
    const blobUrl = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
    try {
      const img = new Image(w, h);
      img.src = blobUrl;
      await img.decode();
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
    } finally {
      URL.revokeObjectURL(blobUrl);
    }
  }
  return Module.ccall('fw_art_end', 'number', [], []);
}
if (typeof module !== 'undefined') module.exports = {fwLoadArt};
