// The browser build's art. Instead of downloading atlas pages, the page gets art/sources.json (the atlas index the
// build packed and every picture's vector source) and rasterises each picture with the browser straight into its
// place in the atlas pages on the GPU: the pixels never pass through the module's memory. The pictures are drawn
// with as many pixels as this device's screen shows them with (the art is made for twice a 1080-pixel screen), so
// a phone rasterises, uploads and keeps a fraction of them. featherway.js carries this file (--pre-js); the page
// uses it as
//
//   const art = fwArt(Module, bundle);   // the JSON of art/sources.json, once the runtime is up
//   art.register();                      // before main: every sprite is known at once, with its size and place
//   await art.paintAsked();              // after main built the first scene: what it shows is painted
//   art.paintRest();                     // the rest, one picture at a time between frames
//
// Pictures the game looks up later (a new scene) go to the front of the queue. After a lost WebGL context the
// engine calls Module.onTexturesLost and everything is painted again. A picture that does not rasterise is left
// out with a warning (it draws nothing).
function fwArt(Module, bundle) {
  const index = bundle && bundle.index;
  const sources = (bundle && bundle.sources) || {};
  if (!index || !Array.isArray(index.sprites) || !Array.isArray(index.pages))
    throw new Error('art sources: no atlas index in art/sources.json');
  let layout = index;  // the engine's, once registered
  let gutter = index.gutter || 0;
  let byName = new Map(index.sprites.map((s) => [s.name, s]));
  const painted = new Set();
  let queue = [];  // names still to paint, the next first
  let textures = [];  // WebGL name of each page, once asked
  let generation = 0;  // a lost context starts a new one: work of an older one is dropped
  let background = null;
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d', { willReadFrequently: true });

  const pageName = (page) => 'art/' + page;
  function texture(page) {
    if (!textures[page]) textures[page] = Module.ccall('fw_web_gl_texture', 'number', ['string'], [pageName(page)]);
    return textures[page];
  }

  // The game's lookups since the last call go first.
  function takeAsked() {
    const text = Module.UTF8ToString(Module._fw_art_asked());
    const asked = text ? text.split('\n').filter((n) => byName.has(n) && !painted.has(n)) : [];
    if (asked.length) {
      const first = new Set(asked);
      queue = asked.concat(queue.filter((n) => !first.has(n)));
    }
    return asked;
  }

  function load(name) {
    const svg = sources[name], s = byName.get(name);
    if (typeof svg !== 'string') return Promise.resolve(null);
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    const img = new Image(s.w, s.h);
    return new Promise((resolve) => {
      img.onload = () => resolve(img);
      img.onerror = () => {
        console.warn('art: ' + name + ' did not rasterise');
        resolve(null);
      };
      img.src = url;
    }).finally(() => URL.revokeObjectURL(url));
  }

  // Draws the picture with its gutter (edge pixels repeated outward, or the opposite edge for a tiling axis, as
  // the packer does) and puts it into its page.
  function paint(name, img) {
    const s = byName.get(name), g = gutter, w = s.w, h = s.h, W = w + 2 * g, H = h + 2 * g;
    const gl = typeof GLctx !== 'undefined' ? GLctx : null;
    const tex = gl && texture(s.page);
    if (!tex || !GL.textures[tex]) return false;  // the context is lost: painted again once it is back
    canvas.width = W;
    canvas.height = H;
    ctx.clearRect(0, 0, W, H);
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(img, g, g, w, h);
    if (g > 0) {
      ctx.imageSmoothingEnabled = false;
      const tx = s.tile && s.tile.indexOf('x') >= 0, ty = s.tile && s.tile.indexOf('y') >= 0;
      if (tx && w >= g) {
        ctx.drawImage(canvas, w, g, g, h, 0, g, g, h);
        ctx.drawImage(canvas, g, g, g, h, g + w, g, g, h);
      } else {
        ctx.drawImage(canvas, g, g, 1, h, 0, g, g, h);
        ctx.drawImage(canvas, g + w - 1, g, 1, h, g + w, g, g, h);
      }
      if (ty && h >= g) {
        ctx.drawImage(canvas, 0, h, W, g, 0, 0, W, g);
        ctx.drawImage(canvas, 0, g, W, g, 0, g + h, W, g);
      } else {
        ctx.drawImage(canvas, 0, g, W, 1, 0, 0, W, g);
        ctx.drawImage(canvas, 0, g + h - 1, W, 1, 0, g + h, W, g);
      }
    }
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[tex]);
    // The canvas holds premultiplied pixels, as the game's drawing wants them.
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, s.x - g, s.y - g, gl.RGBA, gl.UNSIGNED_BYTE, canvas);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    Module.ccall('fw_web_texture_painted', null, ['string'], [pageName(s.page)]);
    return true;
  }

  // Paints these names, `parallel` loading at once, each painted in its own task as it arrives.
  async function paintAll(names, parallel, onEach) {
    const mine = generation;
    let next = 0;
    async function lane() {
      while (next < names.length && mine === generation) {
        const name = names[next++];
        if (painted.has(name)) continue;
        const img = await load(name);
        if (mine !== generation) return;
        if (!img || paint(name, img)) painted.add(name);
        queue = queue.filter((n) => n !== name);
        if (onEach) onEach();
      }
    }
    const lanes = [];
    for (let i = 0; i < parallel; i++) lanes.push(lane());
    await Promise.all(lanes);
  }

  const idle = () => new Promise((resolve) => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(resolve, { timeout: 100 });
    else setTimeout(resolve, 16);
  });

  function paintRest() {
    if (background) return background;
    const mine = generation;
    background = (async () => {
      while (mine === generation) {
        takeAsked();
        const next = queue.find((n) => !painted.has(n));
        if (!next) break;
        await idle();
        if (mine !== generation) break;
        // Two loading at once keep the browser's decoder busy without crowding a frame.
        const batch = queue.filter((n) => !painted.has(n)).slice(0, 2);
        await paintAll(batch, 2);
      }
    })().finally(() => {
      if (mine === generation) background = null;
    });
    return background;
  }

  Module.onTexturesLost = function () {
    generation++;
    background = null;
    textures = [];
    // What the game has shown goes first again; the rest follows.
    const names = layout.sprites.map((s) => s.name);
    const shown = names.filter((n) => painted.has(n));
    painted.clear();
    queue = shown.concat(names.filter((n) => !shown.includes(n)));
    paintRest();
  };

  // Pixels for the larger side of the landscape screen, a little finer than it shows them.
  function screenScale() {
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    const side = Math.min(screen.width || 1080, screen.height || 1080) * ratio;
    return Math.min(1, Math.max(0.25, 1.2 * side / 2160));
  }

  return {
    count: () => layout.sprites.length,
    painted: () => painted.size,
    scale: 1,
    // Returns how many pictures there are.
    register() {
      this.scale = screenScale();
      const text = Module.UTF8ToString(Module.ccall('fw_art_register', 'number', ['string', 'number'],
                                                    [JSON.stringify(index), this.scale]));
      if (!text) throw new Error('art sources: the engine did not take the atlas index');
      layout = JSON.parse(text);
      gutter = layout.gutter || 0;
      byName = new Map(layout.sprites.map((s) => [s.name, s]));
      queue = layout.sprites.map((s) => s.name);
      return layout.sprites.length;
    },
    // Everything the game has looked up so far (the scene main built), six loading at once.
    paintAsked(onProgress) {
      const asked = takeAsked();
      let done = 0;
      return paintAll(asked, 6, () => onProgress && onProgress(++done, asked.length)).then(() => asked.length);
    },
    paintRest,
  };
}

if (typeof module !== 'undefined') module.exports = { fwArt };
