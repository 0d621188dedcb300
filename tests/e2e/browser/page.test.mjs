// The browser build in headless Chromium: the page loads with its bar, downloads the game compressed in under
// 520 KB with the art as vector sources (no atlas pictures), the canvas shows the scene and its art at a capped
// pixel ratio, a touch reaches the game as its primary pointer without moving the page, and a lost WebGL context
// comes back with its art painted again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';
import { serveBuild, chromiumArgs, chromiumPath } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const shotPath = process.env.FW_SCREENSHOT || join(root, 'build/web/page-screenshot.png');
// The game in two languages, with its icons, costs some 10 KB over the one-language build of before; the day's
// course, ghosts, records and challenge links some 21 KB more (their code, words and letters), the moments'
// feedback some 10 KB.
const downloadBudget = 520 * 1000;

let host, browser, page;
let served = [];  // {path, bytes, encoding} of every response with a body
const requested = [];  // every http URL the page asked for, answered or not

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  host = await serveBuild(site);
  served = host.served;
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
  // A phone-like page: touch, and a pixel ratio of 3 that the game caps at 2. The service worker is kept out:
  // this file looks at a first visit's downloads (tests/e2e/browser/phone.test.mjs looks at the offline game).
  const context = await browser.newContext({
    viewport: { width: 640, height: 360 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true, serviceWorkers: 'block',
  });
  page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('pageerror: ' + e.message));
  page.on('request', (r) => { if (r.url().startsWith('http')) requested.push(new URL(r.url()).pathname); });
  // The loading bar's steps, as the player sees them.
  await page.addInitScript(() => {
    window.loadingSteps = [];
    // The whole document is watched from its start, so the first steps of the bar are seen too.
    new MutationObserver(() => {
      const fill = document.getElementById('fill'), status = document.getElementById('status');
      if (!fill || !status) return;
      const step = { width: parseFloat(fill.style.width) || 0, text: status.textContent };
      const last = window.loadingSteps[window.loadingSteps.length - 1];
      if (!last || last.width !== step.width || last.text !== step.text) window.loadingSteps.push(step);
    }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  });
  await page.goto(host.url);
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
});

after(async () => {
  await browser?.close();
  await host?.close();
});

// Samples a grid of the picture: opaque everywhere, and a picture of several colours once the scene's camera shows
// renderers (a flat fill would be a canvas that draws nothing).
function assertShowsScene({ width, height, pixels }, render) {
  const colours = new Set();
  for (let gy = 0; gy < 24; gy++) {
    for (let gx = 0; gx < 32; gx++) {
      const x = Math.floor((gx + 0.5) * width / 32), y = Math.floor((gy + 0.5) * height / 24), i = (y * width + x) * 4;
      assert.equal(pixels[i + 3], 255);
      colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
    }
  }
  if (render.camera && render.drawn > 0)
    assert.ok(colours.size >= 4, `the scene draws ${render.drawn} renderers but the picture has ${colours.size} colours`);
  return colours.size;
}

async function frameAfter(frame) {
  await page.waitForFunction((f) => window.featherway.state().frame > f, frame, { timeout: 10000 });
}

test('the canvas fills the page at a pixel ratio capped at 2 and shows the scene', async () => {
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight, touchAction: getComputedStyle(c).touchAction };
  });
  assert.deepEqual(size, { w: 1280, h: 720, cssW: 640, cssH: 360, touchAction: 'none' });
  const state = await page.evaluate(() => window.featherway.state());
  assert.equal(state.scene, 'MainMenu');
  assert.deepEqual(state.pointer.screen, [1280, 720]);

  // The loading cover fades out: its fade ends at nothing left of it, however long a busy machine takes.
  await page.waitForFunction(() => {
    const cover = document.getElementById('loading');
    return cover.classList.contains('done') && cover.getAnimations().length === 0 &&
      getComputedStyle(cover).opacity === '0';
  }, null, { timeout: 30000 });
  const png = await page.screenshot();
  await writeFile(shotPath, png);
  const picture = decodePng(png);
  assert.equal(picture.width, 1920);
  assert.equal(picture.height, 1080);
  const shown = await page.evaluate(() => window.featherway.state());
  // The menu's art drawn by the page: sky gradient, hills, town and outlines give far more colours than the
  // handful of a flat fill with labels.
  const colours = assertShowsScene(picture, shown.render);
  assert.ok(colours >= 64, `the menu shows only ${colours} colours: its art is missing`);
  // Everything the page needs arrived: the game started without an error line, and no picture it names is missing.
  assert.deepEqual(shown.log.filter((l) => l.level === 'error'), []);
  assert.deepEqual(shown.log.filter((l) => /^No picture named|^art: /.test(l.text)), []);
});

test('the game downloads compressed in under 520 KB, its art as vector sources drawn by the page', async () => {
  assert.ok(requested.includes('/art/sources.json'), `the page asked for ${requested.join(', ')}`);
  assert.deepEqual(requested.filter((p) => /\.data$|atlas\d*\.png$/.test(p)), [], 'no atlas picture or data package');
  const bundle = JSON.parse(await readFile(join(site, 'art/sources.json'), 'utf8'));
  const count = Object.keys(bundle.sources).length;
  assert.equal(await page.evaluate(() => window.featherway.pictures), count);
  // Every picture is painted soon after the first frame, between frames.
  await page.waitForFunction((n) => window.featherway.painted() === n, count, { timeout: 30000 });
  for (const file of ['featherway.wasm', 'featherway.js', 'art/sources.json'])
    assert.ok(served.some((s) => s.path === file && s.encoding), `${file} was not sent compressed`);
  // The sounds were made by the worker and handed over, and then the worker ended, its memory with it.
  await page.waitForFunction(() => window.featherway.sounds >= 25, null, { timeout: 30000 });
  let timer;
  const ended = Promise.all(page.workers().map((w) => new Promise((closed) => w.once('close', closed))));
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error('the sound worker is still alive')), 30000); });
  await Promise.race([ended, late]).finally(() => clearTimeout(timer));
  const total = served.reduce((n, s) => n + s.bytes, 0);
  assert.ok(total < downloadBudget, `the page downloaded ${total} bytes: ${JSON.stringify(served)}`);
  // The bar moved through the downloads and the drawing of the pictures, never backwards, to the end.
  const steps = await page.evaluate(() => window.loadingSteps);
  // In the page's language: Chinese unless the address or the player's setting asks for English.
  const drawing = steps.filter((s) => s.text.startsWith('正在绘制画面'));
  assert.ok(drawing.length >= 2, JSON.stringify(steps));
  assert.ok(steps.some((s) => s.text.startsWith('加载中') && s.width > 2 && s.width < drawing[0].width), JSON.stringify(steps));
  for (let i = 1; i < steps.length; i++) assert.ok(steps[i].width >= steps[i - 1].width, JSON.stringify(steps));
  assert.equal(steps[steps.length - 1].width, 100);
});

test('every picture in the art pages is the picture its own source draws alone', async () => {
  // The page paints several pictures from one document; pictures share the names of their gradients and clips,
  // so one that took another's would show here.
  const names = Object.keys(JSON.parse(await readFile(join(site, 'art/sources.json'), 'utf8')).sources);
  await page.waitForFunction((n) => window.featherway.painted() === n, names.length, { timeout: 30000 });
  const wrong = await page.evaluate(async (names) => {
    const gl = GLctx, fb = gl.createFramebuffer(), out = [];
    const canvas = document.createElement('canvas'), ctx = canvas.getContext('2d', { willReadFrequently: true });
    for (const name of names) {
      const p = window.featherway.picture(name);
      const url = URL.createObjectURL(new Blob([p.source], { type: 'image/svg+xml' }));
      const img = new Image(p.w, p.h);
      await new Promise((done) => { img.onload = img.onerror = done; img.src = url; });
      URL.revokeObjectURL(url);
      canvas.width = p.w;
      canvas.height = p.h;
      ctx.drawImage(img, 0, 0, p.w, p.h);
      const alone = ctx.getImageData(0, 0, p.w, p.h).data;
      const tex = GL.textures[Module.ccall('fw_web_gl_texture', 'number', ['string'], ['art/' + p.page])];
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
      const atlas = new Uint8Array(p.w * p.h * 4);
      gl.readPixels(p.x, p.y, p.w, p.h, gl.RGBA, gl.UNSIGNED_BYTE, atlas);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      // The atlas holds premultiplied colour.
      let off = 0;
      for (let i = 0; i < alone.length; i += 4) {
        const a = alone[i + 3];
        for (let c = 0; c < 4; c++) {
          const want = c === 3 ? a : Math.round(alone[i + c] * a / 255);
          if (Math.abs(want - atlas[i + c]) > 24) { off++; break; }
        }
      }
      if (off > p.w * p.h * 0.002) out.push(`${name}: ${off} of ${p.w * p.h} pixels`);
    }
    gl.deleteFramebuffer(fb);
    return out;
  }, names);
  assert.deepEqual(wrong, []);
});

test('a touch reaches the game as the primary pointer and a second finger is ignored', async () => {
  const cdp = await page.context().newCDPSession(page);
  const before = (await page.evaluate(() => window.featherway.state())).pointer.presses;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 100, y: 60, id: 1 }] });
  await page.waitForFunction(() => window.featherway.state().pointer.held, null, { timeout: 10000 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 100, y: 60, id: 1 }, { x: 500, y: 300, id: 2 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: 120, y: 80, id: 1 }, { x: 520, y: 320, id: 2 }] });
  let s = await page.evaluate(() => window.featherway.state());
  await frameAfter(s.frame);
  s = (await page.evaluate(() => window.featherway.state())).pointer;
  // CSS pixels times the capped ratio, from the bottom left.
  assert.equal(s.x, 240);
  assert.equal(s.y, 720 - 160);
  assert.equal(s.touch, true);
  assert.equal(s.presses, before + 1);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForFunction(() => !window.featherway.state().pointer.held, null, { timeout: 10000 });
  s = (await page.evaluate(() => window.featherway.state())).pointer;
  assert.equal(s.touch, false);
  assert.equal(s.presses, before + 1);
  const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
  assert.deepEqual(scroll, [0, 0, 1]);
});

test('a lost WebGL context comes back and the game draws on', async () => {
  await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl');
    window.loseContext = gl.getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await page.waitForFunction(
    () => window.featherway.state().log.some((l) => l.text.startsWith('The WebGL context was lost')), null, { timeout: 10000 });
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction(
    () => window.featherway.state().log.some((l) => l.text === 'The WebGL context is back'), null, { timeout: 10000 });
  // The art lived only in the lost textures: it is painted again, and the menu shows it as before.
  const count = await page.evaluate(() => window.featherway.pictures);
  await page.waitForFunction((n) => window.featherway.painted() === n, count, { timeout: 30000 });
  const { frame } = await page.evaluate(() => window.featherway.state());
  await frameAfter(frame + 5);
  const picture = decodePng(await page.screenshot());
  const colours = assertShowsScene(picture, (await page.evaluate(() => window.featherway.state())).render);
  assert.ok(colours >= 64, `after the lost context the menu shows only ${colours} colours`);
  assert.deepEqual(page.consoleLines.filter((l) => l.startsWith('pageerror')), []);
});
