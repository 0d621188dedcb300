// The browser build in headless Chromium: the page loads with its bar, downloads the game compressed in under
// 600 KB with the art as vector sources (no atlas pictures), the canvas shows the scene and its art at a capped
// pixel ratio, a touch reaches the game as its primary pointer without moving the page, and a lost WebGL context
// comes back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile, writeFile, access } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { extname, join, resolve, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const shotPath = process.env.FW_SCREENSHOT || join(root, 'build/web/page-screenshot.png');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json', '.data': 'application/octet-stream', '.png': 'image/png' };
const downloadBudget = 600 * 1000;

let server, browser, page, baseUrl;
const served = [];  // {path, bytes, encoding} of every response with a body
const requested = [];  // every http URL the page asked for, answered or not

// The build's gzip copy of a file when the browser accepts it, as a static host would send it. Brotli would be
// smaller still; the budget is checked with what every host offers.
async function compressedCopy(file, acceptEncoding) {
  if (!acceptEncoding.split(',').some((e) => e.trim().split(';')[0] === 'gzip')) return { file, encoding: null };
  try {
    await access(file + '.gz');
    return { file: file + '.gz', encoding: 'gzip' };
  } catch {
    return { file, encoding: null };
  }
}

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^\/+/, '');
    const file = join(site, path || 'index.html');
    if (!file.startsWith(site)) return res.writeHead(403).end();
    try {
      const sent = await compressedCopy(file, req.headers['accept-encoding'] || '');
      const body = await readFile(sent.file);
      const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Content-Length': body.length };
      if (sent.encoding) headers['Content-Encoding'] = sent.encoding;
      res.writeHead(200, headers);
      res.end(body);
      served.push({ path, bytes: body.length, encoding: sent.encoding });
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-default-apps', '--disable-sync',
      '--no-first-run', '--disable-extensions', '--mute-audio', '--disable-features=Translate,MediaRouter',
    ],
  });
  // A phone-like page: touch, and a pixel ratio of 3 that the game caps at 2.
  const context = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (m) => page.consoleLines.push(m.text()));
  page.on('pageerror', (e) => page.consoleLines.push('pageerror: ' + e.message));
  page.on('request', (r) => { if (r.url().startsWith('http')) requested.push(new URL(r.url()).pathname); });
  // The loading bar's steps, as the player sees them.
  await page.addInitScript(() => {
    window.loadingSteps = [];
    document.addEventListener('DOMContentLoaded', () => {
      const fill = document.getElementById('fill'), status = document.getElementById('status');
      const note = () => window.loadingSteps.push({ width: parseFloat(fill.style.width) || 0, text: status.textContent });
      new MutationObserver(note).observe(document.getElementById('loading'), { subtree: true, childList: true, attributes: true, characterData: true });
    });
  });
  await page.goto(baseUrl);
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
});

after(async () => {
  await browser?.close();
  server?.close();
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

  await page.waitForTimeout(700);  // the loading cover fades out
  const cover = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).opacity);
  assert.equal(cover, '0');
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

test('the game downloads compressed in under 600 KB, its art as vector sources drawn by the page', async () => {
  assert.ok(requested.includes('/art/sources.json'), `the page asked for ${requested.join(', ')}`);
  assert.deepEqual(requested.filter((p) => /\.(png|data)$/.test(p)), [], 'no atlas picture or data package');
  const sources = JSON.parse(await readFile(join(site, 'art/sources.json'), 'utf8'));
  assert.equal(await page.evaluate(() => window.featherway.pictures), Object.keys(sources).length);
  for (const file of ['featherway.wasm', 'featherway.js', 'art/sources.json'])
    assert.ok(served.some((s) => s.path === file && s.encoding), `${file} was not sent compressed`);
  const total = served.reduce((n, s) => n + s.bytes, 0);
  assert.ok(total < downloadBudget, `the page downloaded ${total} bytes: ${JSON.stringify(served)}`);
  // The bar moved through the downloads and the drawing of the pictures, never backwards, to the end.
  const steps = await page.evaluate(() => window.loadingSteps);
  const drawing = steps.filter((s) => s.text.startsWith('Drawing the pictures'));
  assert.ok(drawing.length >= 2, JSON.stringify(steps));
  assert.ok(steps.some((s) => s.text.startsWith('Loading') && s.width > 2 && s.width < drawing[0].width));
  for (let i = 1; i < steps.length; i++) assert.ok(steps[i].width >= steps[i - 1].width, JSON.stringify(steps));
  assert.equal(steps[steps.length - 1].width, 100);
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
  await page.waitForTimeout(200);
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction(
    () => window.featherway.state().log.some((l) => l.text === 'The WebGL context is back'), null, { timeout: 10000 });
  const { frame } = await page.evaluate(() => window.featherway.state());
  await frameAfter(frame + 5);
  assertShowsScene(decodePng(await page.screenshot()), (await page.evaluate(() => window.featherway.state())).render);
  assert.deepEqual(page.consoleLines.filter((l) => l.startsWith('pageerror')), []);
});
