// The browser build as a phone's game, in headless Chromium with a phone's context (touch, a pixel ratio of 3):
// installable (a valid manifest whose icons load), offline after one visit (the service worker controls the page,
// and with the network gone a reload still reaches the menu, starts a run and throws), landscape only (upright,
// a drawn overlay asks to turn the phone and the game stands still), finger-sized buttons at 640 × 360, a HUD clear
// of a notch, the page hidden or full screen left pausing a run as a lost focus does, full screen on the first
// tap, and vibration by the player's switch. Screenshots go to build/web/screenshots.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveBuild, chromiumArgs, chromiumPath, phone as phonePreset } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const shots = process.env.FW_SCREENSHOTS || join(root, 'build/web/screenshots');

let host, browser;

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  await mkdir(shots, { recursive: true });
  host = await serveBuild(site);
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await host?.close();
});

// A phone on its side (or upright), at a pixel ratio of 3 that the game caps at 2.
async function phone({ width = 844, height = 390, serviceWorkers = 'block', init, initArg } = {}) {
  const context = await browser.newContext({ ...phonePreset, viewport: { width, height }, serviceWorkers });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (init) await page.addInitScript(init, initArg);
  page.cdp = await context.newCDPSession(page);
  return page;
}

async function start(page, query = '') {
  await page.goto(host.url + query);
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
  return state(page);
}

// The loading cover has faded and every picture is painted: what a player sees a moment after the start.
async function settled(page) {
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0' &&
                                   window.featherway.painted() === window.featherway.pictures, null, { timeout: 30000 });
}

const state = (page) => page.evaluate(() => window.featherway.state());

async function frames(page, n) {
  const from = (await state(page)).frame;
  await page.waitForFunction((f) => window.featherway.state().frame >= f, from + n, { timeout: 20000 });
}

// CSS pixels of a point of the game's screen (drawable pixels from the bottom left).
async function toCss(page, x, y) {
  const s = await state(page);
  const ratio = s.layout.screen[0] / page.viewportSize().width;
  return { x: x / ratio, y: (s.layout.screen[1] - y) / ratio, ratio };
}

async function touch(page, type, points) {
  await page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i + 1 })) });
}

// A finger's tap on the middle of a button the game lays out now.
async function tap(page, name) {
  await page.waitForFunction((n) => window.featherway.state().layout.buttons.some((b) => b.name === n), name, { timeout: 20000 });
  const b = (await state(page)).layout.buttons.find((b) => b.name === name);
  const at = await toCss(page, b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2);
  await touch(page, 'touchStart', [at]);
  await frames(page, 2);
  await touch(page, 'touchEnd', []);
  await frames(page, 3);
}

// From the menu into a run: start, the loadout's go, then a full pull of the slingshot and its release.
async function playToTheThrow(page) {
  await tap(page, 'Button_Start');
  await page.waitForFunction(() => window.featherway.state().scene === 'Test_Game', null, { timeout: 20000 });
  await tap(page, 'Button_Complite_Read');
  await page.waitForFunction(() => !!window.featherway.state().launcher, null, { timeout: 20000 });
  await throwIt(page);
}

async function throwIt(page) {
  const s = await state(page);
  const [rx, ry] = s.launcher.rest_point;
  const screen = (wx, wy) => toCss(page, s.render.view.origin[0] + s.render.view.scale[0] * wx,
                                   s.render.view.origin[1] + s.render.view.scale[1] * wy);
  await touch(page, 'touchStart', [await screen(rx, ry)]);
  await frames(page, 2);
  for (let i = 1; i <= 10; i++) {
    await touch(page, 'touchMove', [await screen(rx - 0.12 * i, ry - 0.06 * i)]);
    await frames(page, 1);
  }
  await touch(page, 'touchEnd', []);
  await page.waitForFunction(() => window.featherway.state().launcher.thrown, null, { timeout: 20000 });
}

test('the manifest is valid and its icons load', async () => {
  const page = await phone();
  await start(page);
  const info = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const url = new URL(link.getAttribute('href'), location.href);
    const manifest = await (await fetch(url)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const img = new Image();
      img.src = new URL(icon.src, url).href;
      await img.decode();
      icons.push({ ...icon, width: img.naturalWidth, height: img.naturalHeight });
    }
    const apple = new Image();
    apple.src = document.querySelector('link[rel=apple-touch-icon]').href;
    await apple.decode();
    return { manifest, icons, apple: apple.naturalWidth };
  });
  const m = info.manifest;
  assert.equal(m.name, 'Featherway');
  assert.ok(m.short_name && m.short_name.length <= 12, m.short_name);
  assert.equal(m.start_url, './');
  assert.equal(m.display, 'fullscreen');
  assert.ok(m.display_override.includes('standalone'), 'standalone where full screen is not offered');
  assert.equal(m.orientation, 'landscape');
  for (const colour of [m.theme_color, m.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/);
  // The sizes browsers ask for, each as large as it says, and one a launcher may cut to its own shape.
  for (const icon of info.icons) {
    const [w, h] = icon.sizes.split('x').map(Number);
    assert.deepEqual([icon.width, icon.height], [w, h], icon.src);
    assert.equal(icon.type, 'image/png');
  }
  for (const [size, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']])
    assert.ok(info.icons.some((i) => i.sizes === size && i.purpose === purpose), `${size} ${purpose}`);
  assert.equal(info.apple, 180);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('after one visit the service worker controls the page, and offline the game reaches the menu, starts a run and throws', async () => {
  const page = await phone({ serviceWorkers: 'allow' });
  const from = host.served.length;
  await start(page);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 60000 });
  // One cache, named by the build's content, with every file a start needs in it, the page once as the root.
  const kept = await page.evaluate(async () => {
    const keys = await caches.keys();
    const files = await (await caches.open(keys[0])).keys();
    return { keys, files: files.map((r) => new URL(r.url).pathname) };
  });
  assert.equal(kept.keys.length, 1);
  assert.match(kept.keys[0], /^featherway-[0-9a-f]{16}$/);
  const sizes = await readFile(join(site, 'download-sizes.txt'), 'utf8');
  const built = sizes.split('\n').slice(1).map((l) => l.split(' ')[0]).filter((f) => f && f !== 'total' && f !== 'icons' && f !== 'sw.js');
  const icons = built.filter((f) => f.startsWith('icons/') && f !== 'icons/favicon.png');
  for (const file of built.filter((f) => !icons.includes(f)))
    assert.ok(kept.files.includes(file === 'index.html' ? '/' : '/' + file), `${file} is not kept for offline play`);
  // Each body came once; the home-screen icons not at all until the browser asks for one (to install), which
  // then keeps it.
  const bodies = host.served.slice(from).filter((f) => f.status === 200).map((f) => f.path || 'index.html');
  assert.deepEqual(bodies.filter((f, i) => bodies.indexOf(f) !== i), [], `fetched twice: ${bodies.join(', ')}`);
  assert.deepEqual(bodies.filter((f) => icons.includes(f)), []);
  assert.ok(await page.evaluate(() => fetch('icons/icon-192.png').then((r) => r.ok)));
  await page.waitForFunction(async () => {
    const cache = await caches.open((await caches.keys())[0]);
    return !!(await cache.match('icons/icon-192.png'));
  }, null, { timeout: 30000 });

  await page.context().setOffline(true);
  host.offline = true;
  try {
    await page.reload();
    await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
    const s = await state(page);
    assert.equal(s.scene, 'MainMenu');
    await playToTheThrow(page);
    const after = await state(page);
    assert.equal(after.launcher.thrown, true);
    assert.deepEqual(after.log.filter((l) => l.level === 'error'), []);
    await page.waitForFunction(() => window.featherway.sounds >= 25, null, { timeout: 30000 });
  } finally {
    host.offline = false;
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a new build waits while the game runs and is taken at the next start', async () => {
  const page = await phone({ serviceWorkers: 'allow' });
  await start(page);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 60000 });
  const cacheOf = () => page.evaluate(() => caches.keys());
  const [first] = await cacheOf();
  // The next build: another page and so another cache name (the compressed copies of what changed are gone, as a
  // host without them would send the files themselves).
  const next = await mkdtemp(join(tmpdir(), 'featherway-next-'));
  try {
    await cp(site, next, { recursive: true });
    const index = await readFile(join(next, 'index.html'), 'utf8');
    await writeFile(join(next, 'index.html'), index.replace('</body>', '<!-- the next build -->\n</body>'));
    const sw = await readFile(join(next, 'sw.js'), 'utf8');
    await writeFile(join(next, 'sw.js'), sw.replace(/featherway-[0-9a-f]{16}/, 'featherway-0123456789abcdef'));
    for (const f of ['index.html', 'sw.js']) await rm(join(next, f + '.gz'), { force: true });
    host.dir = next;
    // Found while playing: it installs and waits, and the game goes on as it was.
    await playToTheThrow(page);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), null, { timeout: 30000 });
    await frames(page, 30);
    const s = await state(page);
    assert.equal(s.scene, 'Test_Game');
    assert.equal(s.launcher.thrown, true, 'the run went on');
    assert.ok((await cacheOf()).includes(first));
    // The next start takes it: the new build's page, its cache alone. A start that finds the old version still busy
    // (on a slow machine the browser may hold the take-over past the page's wait) plays the old one whole, with the
    // new one still waiting: a version never changes under a running game.
    await page.reload();
    const look = () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { next: document.body.innerHTML.includes('the next build'), running: !!(window.featherway && window.featherway.running),
               waiting: !!(r && r.waiting), caches: (await caches.keys()).join() };
    }).catch(() => null);  // in the middle of the take-over's own reload
    let seen = null;
    for (const until = Date.now() + 60000; Date.now() < until; await page.waitForTimeout(250)) {
      seen = await look();
      if (seen && seen.running && (seen.next || seen.waiting)) break;
    }
    assert.ok(seen && seen.running, 'the page started');
    if (seen.next) {
      await page.waitForFunction(async () => (await caches.keys()).join() === 'featherway-0123456789abcdef', null, { timeout: 30000 });
    } else {
      await frames(page, 30);
      const later = await look();
      assert.ok(later && !later.next && later.waiting, `the old version plays on whole: ${JSON.stringify(later)}`);
      assert.ok(later.caches.split(',').includes(first));
    }
  } finally {
    host.dir = site;
    await rm(next, { recursive: true, force: true });
  }
  await page.context().close();
});

test('upright, a drawn overlay asks to turn the phone and the game waits; turned back, it goes on', async () => {
  const page = await phone();
  await start(page);
  await settled(page);
  await page.screenshot({ path: join(shots, 'menu-844x390.png') });
  const overlay = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  assert.equal(await overlay(), 'none');

  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(() => document.getElementById('turn').classList.contains('shown'));
  assert.equal(await overlay(), 'flex');
  await page.waitForTimeout(600);  // the phone in the picture has turned part of the way
  await page.screenshot({ path: join(shots, 'portrait-overlay.png') });
  const held = await state(page);
  await page.waitForTimeout(1000);
  const still = await state(page);
  assert.equal(still.time, held.time, 'game time stands still while the phone is upright');
  assert.equal(still.frame, held.frame);

  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => !document.getElementById('turn').classList.contains('shown'));
  await frames(page, 10);
  const back = await state(page);
  assert.ok(back.time > still.time, 'the menu goes on');
  assert.equal(back.scene, 'MainMenu');

  // In a run, the game comes back paused behind the settings panel, as after a lost focus.
  await playToTheThrow(page);
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(() => document.getElementById('turn').classList.contains('shown'));
  await page.waitForTimeout(300);
  await page.setViewportSize({ width: 844, height: 390 });
  await frames(page, 5);
  const run = await state(page);
  assert.ok(run.ui.some((p) => p.name === 'SettingPanel'), JSON.stringify(run.ui));
  assert.equal(run.time_scale, 0);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('drags and taps at the screen\'s edges reach the game and start no browser gesture', async () => {
  const page = await phone();
  await start(page);
  const before = await state(page);
  // From the very left edge inwards (a swipe back), then from the top edge down (a pull to refresh).
  for (const [from, to] of [[{ x: 1, y: 195 }, { x: 300, y: 195 }], [{ x: 420, y: 1 }, { x: 420, y: 300 }]]) {
    await touch(page, 'touchStart', [from]);
    await frames(page, 2);
    for (let i = 1; i <= 5; i++)
      await touch(page, 'touchMove', [{ x: from.x + (to.x - from.x) * i / 5, y: from.y + (to.y - from.y) * i / 5 }]);
    await frames(page, 2);
    const s = await state(page);
    assert.equal(s.pointer.held, true);
    assert.equal(s.pointer.touch, true);
    const at = await toCss(page, s.pointer.x, s.pointer.y);
    assert.ok(Math.abs(at.x - to.x) < 1 && Math.abs(at.y - to.y) < 1, JSON.stringify(at));
    await touch(page, 'touchEnd', []);
    await frames(page, 2);
  }
  // A double tap, and what a long press or a selection would open.
  for (let i = 0; i < 2; i++) {
    await touch(page, 'touchStart', [{ x: 600, y: 100 }]);
    await touch(page, 'touchEnd', []);
  }
  const page_ = await page.evaluate(() => {
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    const select = new Event('selectstart', { bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(menu);
    document.body.dispatchEvent(select);
    return { menu: menu.defaultPrevented, select: select.defaultPrevented, scroll: [scrollX, scrollY],
             zoom: visualViewport.scale, href: location.href };
  });
  assert.deepEqual(page_, { menu: true, select: true, scroll: [0, 0], zoom: 1, href: host.url });
  assert.ok((await state(page)).pointer.presses >= before.pointer.presses + 4);
  await page.context().close();
});

// Every button the game lays out now, in CSS pixels.
async function buttonSizes(page) {
  const s = await state(page);
  const ratio = s.layout.screen[0] / page.viewportSize().width;
  return s.layout.buttons.map((b) => ({ name: b.name, w: b.rect[2] / ratio, h: b.rect[3] / ratio }));
}

test('at 640 × 360 every button is at least 44 CSS pixels both ways', async () => {
  const page = await phone({ width: 640, height: 360 });
  await start(page);
  await settled(page);
  await page.screenshot({ path: join(shots, 'menu-640x360.png') });
  const seen = new Set();
  const check = async (where) => {
    // A button just tapped eases back from its press within a few frames: wait for the frames, not the clock,
    // which a busy machine stretches.
    await frames(page, 12);
    const buttons = await buttonSizes(page);
    assert.ok(buttons.length > 0, where);
    for (const b of buttons) {
      seen.add(b.name);
      assert.ok(b.w >= 44 - 1e-3 && b.h >= 44 - 1e-3, `${where}: ${b.name} is ${b.w.toFixed(1)} × ${b.h.toFixed(1)}`);
    }
  };
  await check('menu');
  await tap(page, 'Button_Setting');
  await check('settings');
  await tap(page, 'Button_返回游戏');
  await tap(page, 'Button_Start');
  await page.waitForFunction(() => window.featherway.state().scene === 'Test_Game', null, { timeout: 20000 });
  await frames(page, 3);
  await check('loadout');
  await tap(page, 'Button_Complite_Read');
  await check('run');
  await tap(page, 'ButtonSetting');
  await check('paused run');
  for (const name of ['Button_Start', 'Button_Setting', 'Switch_全屏', 'Switch_振动', 'Switch_语言', 'Button_返回游戏',
                      'Button_回主菜单', 'Button_Down_身体', 'Button_Up_发射台', 'Button_Complite_Read', 'ButtonSetting'])
    assert.ok(seen.has(name), `${name} was not on any screen: ${[...seen].join(', ')}`);
  await page.context().close();
});

test('the HUD keeps clear of a notched screen\'s covered edges', async () => {
  const page = await phone();
  // A notch on the left of a phone on its side and a home bar along the bottom.
  const insets = { left: 47, right: 47, top: 0, bottom: 21 };
  await page.cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await start(page, '?scene=Test_Game');
  await tap(page, 'Button_Complite_Read');
  await throwIt(page);
  await frames(page, 20);
  await settled(page);
  const s = await state(page);
  const ratio = s.layout.screen[0] / page.viewportSize().width;
  const safe = s.layout.safe_area;
  for (const side of ['left', 'right', 'top', 'bottom']) assert.equal(safe[side], insets[side] * ratio, side);
  const [W, H] = s.layout.screen;
  const hud = s.layout.drawn.filter((e) => e.screen === 'HUD' || e.screen === 'TuningArea');
  assert.ok(hud.length >= 5, JSON.stringify(hud));
  for (const e of hud) {
    const [x, y, w, h] = e.rect;
    assert.ok(x >= safe.left - 0.5 && x + w <= W - safe.right + 0.5 && y >= safe.bottom - 0.5 && y + h <= H - safe.top + 0.5,
              `${e.name} lies at ${e.rect.map(Math.round)}`);
  }
  // The covered edges drawn over the picture, to see the HUD stand clear of them.
  await page.evaluate((i) => {
    for (const [side, size] of Object.entries(i)) {
      if (!size) continue;
      const d = document.createElement('div');
      const across = side === 'left' || side === 'right';
      Object.assign(d.style, { position: 'fixed', [side]: '0', [across ? 'top' : 'left']: '0',
        [across ? 'width' : 'height']: size + 'px', [across ? 'height' : 'width']: '100%',
        background: 'rgba(20, 12, 24, 0.82)', zIndex: 5 });
      document.body.appendChild(d);
    }
  }, insets);
  await page.screenshot({ path: join(shots, 'run-notched-844x390.png') });
  await page.context().close();
});

test('the page hidden holds the game and its sound; shown again, the run waits behind the settings panel', async () => {
  const page = await phone({
    init: () => {
      // The test tells the page when it is hidden, as a switch to another app would.
      let hidden = false;
      Object.defineProperty(document, 'visibilityState', { get: () => (hidden ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { get: () => hidden });
      window.setHidden = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
    },
  });
  await start(page, '?scene=Test_Game');
  await tap(page, 'Button_Complite_Read');  // this tap also opens the sound device
  const audio = () => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
  assert.notEqual(await audio(), 'none', 'a tap opened the sound device');
  await page.evaluate(() => window.setHidden(true));
  await page.waitForFunction(() => AL.currentCtx.audioCtx.state === 'suspended');
  const held = await state(page);
  await page.waitForTimeout(500);
  assert.equal((await state(page)).frame, held.frame, 'no frame runs while hidden');
  await page.evaluate(() => window.setHidden(false));
  await frames(page, 5);
  const back = await state(page);
  assert.ok(back.ui.some((p) => p.name === 'SettingPanel'), JSON.stringify(back.ui));
  assert.equal(back.time_scale, 0);
  await page.waitForFunction(() => AL.currentCtx.audioCtx.state === 'running', null, { timeout: 10000 });
  await page.context().close();
});

// How many times the game has logged a line that starts so (a line that came again straight after itself is one
// line with its count).
function logged(page, start) {
  return page.evaluate((t) => window.featherway.state().log.filter((l) => l.text.startsWith(t))
    .reduce((n, l) => n + (l.count || 1), 0), start);
}
async function loggedAgain(page, start, before) {
  await page.waitForFunction(([t, n]) => window.featherway.state().log.filter((l) => l.text.startsWith(t))
    .reduce((m, l) => m + (l.count || 1), 0) > n, [start, before], { timeout: 10000 });
}

// The GPU drops the page's context (as a phone does to a page in the background) and gives it back; the game
// repaints its art and draws on.
async function loseTheGpu(page) {
  const lost = await logged(page, 'The WebGL context was lost');
  const back = await logged(page, 'The WebGL context is back');
  await page.evaluate(() => {
    window.gpu = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    window.gpu.loseContext();
  });
  await loggedAgain(page, 'The WebGL context was lost', lost);
  await page.evaluate(() => window.gpu.restoreContext());
  await loggedAgain(page, 'The WebGL context is back', back);
  await settled(page);
  await frames(page, 3);
}

const paused = (s) => s.time_scale === 0 && s.ui.some((p) => p.name === 'SettingPanel');

test('a lost GPU, again and again and in any state, leaves taps, drawing and sound working; a run comes back paused', async () => {
  const page = await phone();
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  await start(page);
  await settled(page);
  // At the menu, twice: the start button still hears the tap.
  await loseTheGpu(page);
  await loseTheGpu(page);
  await tap(page, 'Button_Start');
  await page.waitForFunction(() => window.featherway.state().scene === 'Test_Game', null, { timeout: 20000 });
  await settled(page);
  // Choosing the loadout, where nothing moves yet, the panel answers at once.
  await loseTheGpu(page);
  assert.ok(!paused(await state(page)));
  await tap(page, 'Button_Complite_Read');
  await page.waitForFunction(() => !!window.featherway.state().launcher, null, { timeout: 20000 });
  // In flight the run waits behind the settings panel, whose button goes on with it.
  await throwIt(page);
  await loseTheGpu(page);
  const flying = await state(page);
  assert.ok(paused(flying), `${flying.time_scale} ${JSON.stringify(flying.ui)}`);
  await tap(page, 'Button_返回游戏');
  await page.waitForFunction(() => window.featherway.state().time_scale === 1, null, { timeout: 10000 });
  // Paused by the player: still paused after two losses, and the panel's button still answers.
  await tap(page, 'ButtonSetting');
  await page.waitForFunction(() => window.featherway.state().time_scale === 0, null, { timeout: 10000 });
  await loseTheGpu(page);
  await loseTheGpu(page);
  assert.ok(paused(await state(page)));
  await tap(page, 'Button_返回游戏');
  await page.waitForFunction(() => window.featherway.state().time_scale === 1, null, { timeout: 10000 });
  // The art is drawn again and the sound plays on.
  const picture = await page.screenshot({ path: join(shots, 'run-after-lost-gpu-844x390.png') });
  assert.ok(picture.length > 20000, 'the screenshot is a blank page');
  await page.waitForFunction(() => typeof AL !== 'undefined' && AL.currentCtx &&
                                   AL.currentCtx.audioCtx.state === 'running', null, { timeout: 10000 });
  assert.deepEqual(page.errors, []);
  assert.deepEqual(consoleErrors, []);
  await page.context().close();
});

test('a GPU lost while the game makes its shaders is waited out: no error, and once it is back the game draws and hears taps', async () => {
  // The moment the game's canvas loses its context: just after the program links, and just before the outcome of
  // compiling is asked for (where a lost context reads as a shader that did not compile).
  for (const moment of ['linkProgram', 'getShaderParameter']) {
    const page = await phone({
      init: (name) => {
        const proto = WebGLRenderingContext.prototype, original = proto[name];
        proto[name] = function (...args) {
          if (!window.gpu && this.canvas.id === 'canvas') {
            window.gpu = this.getExtension('WEBGL_lose_context');
            window.gpu.loseContext();
          }
          return original.apply(this, args);
        };
      },
      initArg: moment,
    });
    const consoleErrors = [];
    page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
    await page.goto(host.url);
    await page.waitForFunction(() => !!window.gpu && !!window.featherway.state(), null, { timeout: 60000 });
    await loggedAgain(page, 'The WebGL context was lost', 0);
    await page.evaluate(() => window.gpu.restoreContext());
    await page.waitForFunction(() => window.featherway.running, null, { timeout: 60000 });
    await settled(page);
    await frames(page, 3);
    assert.ok((await state(page)).render.drawn > 0, moment);
    const picture = await page.screenshot({ path: join(shots, `menu-after-gpu-lost-at-${moment}-844x390.png`) });
    assert.ok(picture.length > 20000, `${moment}: the screenshot is a blank page`);
    await tap(page, 'Button_Start');
    await page.waitForFunction(() => window.featherway.state().scene === 'Test_Game', null, { timeout: 20000 });
    assert.deepEqual(page.errors, [], moment);
    assert.deepEqual(consoleErrors, [], moment);
    await page.context().close();
  }
});

test('a network that drops as the sound worker asks for its script leaves the game silent only a moment', async () => {
  // The page's own copy of the script comes; the worker's requests for it fail until it has said it asks again.
  let asked = 0;
  host.drop = (path) => path === 'featherway.js' && ++asked >= 2;
  try {
    const page = await phone();
    await start(page);
    await page.waitForFunction(() => window.featherway.soundRetries >= 1, null, { timeout: 60000 });
    host.drop = null;
    await page.waitForFunction(() => window.featherway.sounds >= 25, null, { timeout: 60000 });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    host.drop = null;
  }
});

test('a cancelled touch is let go without a console error', async () => {
  const page = await phone();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  await start(page, '?scene=Test_Game');
  const before = (await state(page)).pointer.presses;
  await touch(page, 'touchStart', [{ x: 400, y: 200 }]);
  await page.waitForFunction(() => window.featherway.state().pointer.held, null, { timeout: 10000 });
  await touch(page, 'touchCancel', []);
  await page.waitForFunction(() => !window.featherway.state().pointer.held, null, { timeout: 10000 });
  assert.equal((await state(page)).pointer.presses, before + 1);
  assert.deepEqual(consoleLines.filter((l) => l.startsWith('error') || /cancel/i.test(l)), []);
  await page.context().close();
});

test('the first tap goes full screen, leaving it pauses the run, and the settings switch brings it back', async () => {
  const page = await phone();
  await start(page, '?scene=Test_Game');
  assert.equal(await page.evaluate(() => !!document.fullscreenElement), false);
  await tap(page, 'Button_Complite_Read');
  await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 10000 });
  assert.equal((await state(page)).device.fullscreen, true);
  await page.evaluate(() => document.exitFullscreen());
  await frames(page, 5);
  const paused = await state(page);
  assert.ok(paused.ui.some((p) => p.name === 'SettingPanel'), JSON.stringify(paused.ui));
  assert.equal(paused.device.fullscreen, false);
  await tap(page, 'Switch_全屏');
  await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 10000 });
  await page.context().close();
});

test('vibration is on by default on a phone and off on a desktop, and its switch turns it on and off', async () => {
  const record = () => {
    window.vibrations = [];
    navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
  };
  const page = await phone({ init: record });
  await start(page);
  assert.equal((await state(page)).device.vibration, true);
  await tap(page, 'Button_Setting');
  await tap(page, 'Switch_振动');
  assert.equal((await state(page)).device.vibration, false);
  await tap(page, 'Switch_振动');
  const s = await state(page);
  assert.equal(s.device.vibration, true);
  // Switched on, the phone gives a short pulse to feel it by, through the browser.
  assert.deepEqual(await page.evaluate(() => window.vibrations), [30]);
  await page.context().close();

  const desktop = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  const dpage = await desktop.newPage();
  await dpage.addInitScript(record);
  await dpage.goto(host.url);
  await dpage.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
  assert.equal((await dpage.evaluate(() => window.featherway.state())).device.vibration, false);
  await desktop.close();
});

test('a page cannot close itself: the menu offers no quit, and a tap where it stood leaves the game running', async () => {
  const page = await phone();
  await start(page);
  await settled(page);
  let s = await state(page);
  assert.deepEqual(s.layout.buttons.filter((b) => b.name === 'Button_Quit'), []);
  assert.deepEqual(s.layout.texts.filter((t) => t.text === '退出' || t.name === 'Button_Quit'), []);
  const settings = s.layout.buttons.find((b) => b.name === 'Button_Setting');
  const startButton = s.layout.buttons.find((b) => b.name === 'Button_Start');
  const daily = s.layout.buttons.find((b) => b.name === 'Button_今日航线');
  // The settings button takes the middle, under the start and today's course buttons.
  const middle = (startButton.rect[0] + daily.rect[0] + daily.rect[2]) / 2;
  assert.ok(Math.abs(settings.rect[0] + settings.rect[2] / 2 - middle) < 2);
  await page.screenshot({ path: join(shots, 'menu-no-quit.png') });
  // Where the quit button stood on the desktop (right of the settings one): the frames go on and the game answers.
  const at = await toCss(page, settings.rect[0] + settings.rect[2] * 1.6, settings.rect[1] + settings.rect[3] / 2);
  await touch(page, 'touchStart', [at]);
  await frames(page, 2);
  await touch(page, 'touchEnd', []);
  await frames(page, 10);
  await tap(page, 'Button_Start');
  await page.waitForFunction(() => window.featherway.state().scene === 'Test_Game', null, { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the page speaks the chosen language: ?lang=en, or the setting kept on the device, from the loading cover on', async () => {
  const steps = () => {
    window.coverSteps = [];
    new MutationObserver(() => {
      const status = document.getElementById('status');
      if (status && status.textContent && window.coverSteps[window.coverSteps.length - 1] !== status.textContent)
        window.coverSteps.push(status.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  };
  const page = await phone({ init: steps });
  await start(page, '?lang=en');
  await settled(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  let cover = await page.evaluate(() => window.coverSteps);
  assert.ok(cover.length > 0 && cover.every((t) => /^[\x20-\x7e…]*$/.test(t)), JSON.stringify(cover));
  assert.ok(cover.some((t) => t.startsWith('Loading')), JSON.stringify(cover));
  let s = await state(page);
  const words = Object.fromEntries(s.layout.texts.map((t) => [t.name, t.text]));
  assert.equal(words.Button_Start, 'Play');
  assert.equal(words.Button_Setting, 'Settings');
  await page.screenshot({ path: join(shots, 'menu-english.png') });

  // Chosen in the settings, Chinese comes back and stays for the next visit, cover included.
  await tap(page, 'Button_Setting');
  await tap(page, 'Switch_语言');
  await page.waitForFunction(() => window.featherway.state().save.language === 'zh', null, { timeout: 20000 });
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('featherway/save') || '{}').language === 'zh',
                             null, { timeout: 20000 });
  await start(page, '');
  await settled(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh');
  cover = await page.evaluate(() => window.coverSteps);
  assert.ok(cover.some((t) => t.startsWith('加载中')), JSON.stringify(cover));
  s = await state(page);
  assert.equal(s.layout.texts.find((t) => t.name === 'Button_Start').text, '开始游戏');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
