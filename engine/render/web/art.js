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

  // Pictures are rasterised from sheets: one SVG document that holds several pictures of one page, each at its
  // place. Every document the browser makes is a whole page of its own to set up and, later, to collect: a
  // handful of sheets leave far less for the collector than one document per picture, and start sooner.
  const kSheetBytes = 48 * 1024;  // of sources per sheet: one sheet's rasterising stays a short task
  const sheetCanvas = document.createElement('canvas');
  const sheetCtx = sheetCanvas.getContext('2d', { willReadFrequently: true });
  const alone = new Set();  // pictures whose sheet did not rasterise: each goes on a sheet of its own

  // The picture's source as a nested picture of a sheet, at (x, y) and w × h: its ids (gradients, clips) carry
  // the picture's own prefix so that pictures sharing a sheet do not take each other's.
  function nested(name, x, y, w, h) {
    const svg = sources[name];
    if (typeof svg !== 'string') return '';
    const root = /<svg\b[^>]*>/.exec(svg);
    if (!root) {
      console.warn('art: ' + name + ' is not a picture');
      return '';
    }
    const size = (attr) => {
      const m = new RegExp('\\s' + attr + '="([0-9.]+)').exec(root[0]);
      return m ? Number(m[1]) : 0;
    };
    const box = /viewBox="\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+)/.exec(root[0]);
    const ow = size('width') || (box ? Number(box[1]) : w), oh = size('height') || (box ? Number(box[2]) : h);
    const p = name.replace(/[^A-Za-z0-9_]/g, '_') + '-';
    const body = svg.slice(root.index).replace(/\bid="([^"]+)"/g, (_, id) => 'id="' + p + id + '"')
      .replace(/url\(#([^)]+)\)/g, (_, id) => 'url(#' + p + id + ')')
      .replace(/href="#([^"]+)"/g, (_, id) => 'href="#' + p + id + '"');
    return '<svg x="' + x + '" y="' + y + '" width="' + w + '" height="' + h + '" viewBox="0 0 ' + ow + ' ' + oh +
           '" preserveAspectRatio="none">' + body + '</svg>';
  }

  // The next sheet of these names: the first name's page, in order, up to kSheetBytes of sources (at least one).
  function nextSheet(names) {
    if (alone.has(names[0])) return names.slice(0, 1);
    const first = byName.get(names[0]);
    const taken = [];
    let bytes = 0;
    for (const name of names) {
      const s = byName.get(name);
      if (s.page !== first.page || alone.has(name)) continue;
      const n = (sources[name] || '').length;
      if (taken.length && bytes + n > kSheetBytes) continue;
      taken.push(name);
      bytes += n;
    }
    return taken;
  }

  // Loads a sheet's document: the pictures' box on their page (gutters included) and the image, or null.
  function load(names) {
    const g = gutter;
    let x0 = Infinity, y0 = Infinity, x1 = 0, y1 = 0;
    for (const name of names) {
      const s = byName.get(name);
      x0 = Math.min(x0, s.x - g), y0 = Math.min(y0, s.y - g);
      x1 = Math.max(x1, s.x + s.w + g), y1 = Math.max(y1, s.y + s.h + g);
    }
    const parts = names.map((name) => {
      const s = byName.get(name);
      return nested(name, s.x - x0, s.y - y0, s.w, s.h);
    });
    const w = x1 - x0, h = y1 - y0;
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h + '" viewBox="0 0 ' + w +
                ' ' + h + '">' + parts.join('') + '</svg>';
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    const img = new Image(w, h);
    return new Promise((resolve) => {
      img.onload = () => resolve({ img, x0, y0, w, h });
      img.onerror = () => {
        console.warn('art: ' + names.join(', ') + ' did not rasterise');
        resolve(null);
      };
      img.src = url;
    }).finally(() => URL.revokeObjectURL(url));
  }

  // Rasterises a loaded sheet into the sheet canvas, at the pictures' places on their page less (x0, y0).
  function drawSheet(sheet) {
    sheetCanvas.width = sheet.w;
    sheetCanvas.height = sheet.h;
    sheetCtx.clearRect(0, 0, sheet.w, sheet.h);
    sheetCtx.drawImage(sheet.img, 0, 0, sheet.w, sheet.h);
  }

  // Takes the picture from the sheet canvas with its gutter (edge pixels repeated outward, or the opposite edge
  // for a tiling axis, as the packer does) and puts it into its page.
  function paint(name, sheet) {
    const s = byName.get(name), g = gutter, w = s.w, h = s.h, W = w + 2 * g, H = h + 2 * g;
    const gl = typeof GLctx !== 'undefined' ? GLctx : null;
    const tex = gl && texture(s.page);
    if (!tex || !GL.textures[tex]) return false;  // the context is lost: painted again once it is back
    if (canvas.width !== W || canvas.height !== H) {
      canvas.width = W;
      canvas.height = H;
    } else {
      ctx.clearRect(0, 0, W, H);
    }
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(sheetCanvas, s.x - sheet.x0, s.y - sheet.y0, w, h, g, g, w, h);
    if (g > 0) {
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

  // Paints these names a sheet at a time, `parallel` sheets loading at once, each sheet painted in its own task
  // as it arrives.
  async function paintAll(names, parallel, onEach) {
    const mine = generation;
    let left = names.filter((n) => !painted.has(n) && byName.has(n));
    async function lane() {
      while (left.length && mine === generation) {
        const batch = nextSheet(left);
        const taken = new Set(batch);
        left = left.filter((n) => !taken.has(n));
        const sheet = await load(batch);
        if (mine !== generation) return;
        if (!sheet && batch.length > 1) {
          // One picture that does not rasterise must not take its sheet's others with it: each goes alone.
          for (const n of batch) alone.add(n);
          left = batch.concat(left);
          continue;
        }
        if (sheet) drawSheet(sheet);
        for (const name of batch) {
          if (!sheet || paint(name, sheet)) painted.add(name);
          if (onEach) onEach();
        }
        queue = queue.filter((n) => !taken.has(n));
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
        // One sheet at a time, the first picture's page first.
        await paintAll(nextSheet(queue.filter((n) => !painted.has(n))), 1);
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
    // Where a picture sits in its page as registered (page, x, y, w, h), and its source; null for none.
    place: (name) => {
      const s = byName.get(name);
      return s ? { page: s.page, x: s.x, y: s.y, w: s.w, h: s.h, source: sources[name] } : null;
    },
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
    // Everything the game has looked up so far (the scene main built), its sheets loading at once.
    paintAsked(onProgress) {
      const asked = takeAsked();
      let done = 0;
      return paintAll(asked, 3, () => onProgress && onProgress(++done, asked.length)).then(() => asked.length);
    },
    paintRest,
  };
}

if (typeof module !== 'undefined') module.exports = { fwArt };
