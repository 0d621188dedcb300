// A challenge link between the two builds, in headless Chromium with a phone's context: a run printed by the
// desktop opens in the page as its course, loadout and ghost; a run flown in the page opens on the desktop; a link
// that is damaged, too long or from another version opens the normal game with one line.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveBuild, chromiumArgs, chromiumPath, phone as phonePreset } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const site = resolve(process.env.FW_WEB_DIR || join(root, 'build/web/app'));
const shots = process.env.FW_SCREENSHOTS || join(root, 'build/web/screenshots');
// The desktop build the other side of the link comes from (./test builds the sanitizer one).
const desktop = process.env.FW_DESKTOP_BINARY ||
  [join(root, 'build/sanitize/app/featherway'), join(root, 'build/release/app/featherway')].find((p) => existsSync(p));

let host, browser;

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  assert.ok(desktop, 'no desktop build (scripts/build sanitize)');
  await mkdir(shots, { recursive: true });
  host = await serveBuild(site);
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await host?.close();
});

// The desktop headless, its dump as JSON and what it printed.
function runDesktop(args) {
  const dir = mkdtempSync(join(tmpdir(), 'fw-challenge-'));
  try {
    const out = execFileSync(desktop, ['--headless', ...args, '--dump-state', join(dir, 'dump.json')],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return { out, dump: JSON.parse(readFileSync(join(dir, 'dump.json'), 'utf8')) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function open(address) {
  const context = await browser.newContext({ ...phonePreset, serviceWorkers: 'block' });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(host.url + address);
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 90000 });
  return page;
}

const state = (page) => page.evaluate(() => window.featherway.state());

async function settled(page) {
  await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).opacity === '0' &&
                                   window.featherway.painted() === window.featherway.pictures, null, { timeout: 60000 });
}

test('a run printed by the desktop opens in the phone page as its course, its loadout and its ghost', async () => {
  const made = runDesktop(['--daily', '2026-12-31', '--autoplay', '--loadout', 'wooden,straw-hat,crossbow',
    '--frames', '1500', '--print-challenge']);
  const text = made.out.split('\n')[0];
  assert.match(text, /^fw1\.[A-Za-z0-9_-]+$/);
  const page = await open('#challenge=' + text);
  await page.waitForFunction(() => window.featherway.state()?.loadout?.shown, null, { timeout: 60000 });
  await settled(page);
  const s = await state(page);
  assert.equal(s.scene, 'Test_Game');
  assert.equal(s.run.course, 'challenge');
  assert.equal(s.run.seed, made.dump.run.seed);
  assert.deepEqual([s.loadout.skin, s.loadout.hat, s.loadout.launcher], ['木身', '草帽', 1]);
  // The page read every sample as the desktop wrote it: written again, the text is the same.
  assert.equal(s.ghost.from, 'friend');
  assert.equal(s.ghost.rival_text, text);
  await page.screenshot({ path: join(shots, 'challenge-opened.png') });
  assert.deepEqual(page.errors, []);
  await page.context().close();
  // Sample by sample, the page's ghost is the desktop's, and flown in the page it stands where the desktop's path
  // puts it at that moment.
  const desktopPath = runDesktop(['--challenge', text, '--frames', '30']).dump.ghost.path;
  assert.ok(desktopPath.length > 50, `${desktopPath.length} samples`);
  assert.equal(s.ghost.path.length, desktopPath.length);
  s.ghost.path.forEach(([x, y], i) => {
    assert.ok(Math.abs(x - desktopPath[i][0]) <= 0.01 && Math.abs(y - desktopPath[i][1]) <= 0.01,
      `sample ${i}: page ${x}, ${y}; desktop ${desktopPath[i]}`);
  });
  const flying = await open('?autoplay#challenge=' + text);
  await flying.waitForFunction(() => window.featherway.state()?.ghost?.t > 2, null, { timeout: 120000 });
  const f = await state(flying);
  const at = f.ghost.t / 0.1, i = Math.floor(at), k = at - i;
  const [x0, y0] = desktopPath[i], [x1, y1] = desktopPath[Math.min(i + 1, desktopPath.length - 1)];
  assert.ok(Math.abs(f.ghost.x - (x0 + (x1 - x0) * k)) <= 0.01 && Math.abs(f.ghost.y - (y0 + (y1 - y0) * k)) <= 0.01,
    `at ${f.ghost.t} s the page's ghost is at ${f.ghost.x}, ${f.ghost.y}`);
  assert.deepEqual(flying.errors, []);
  await flying.context().close();
});

test('a run flown in the page opens on the desktop as a challenge', async () => {
  const page = await open('?daily=2026-12-31&autoplay');
  // Flown for a while after the handover (on a busy machine the page's frames are long, and the run may be over).
  await page.waitForFunction(() => {
    const s = window.featherway.state();
    return s?.run && ((s.run.phase === 'free_flight' && s.run.distance > 20) || s.run.phase === 'end');
  }, null, { timeout: 120000 });
  const s = await state(page);
  const text = s.challenge.run_text;
  assert.match(text, /^fw1\./);
  await page.context().close();
  const opened = runDesktop(['--challenge', text, '--frames', '30']).dump;
  assert.equal(opened.run.course, 'challenge');
  assert.equal(opened.run.seed, s.run.seed);
  assert.equal(opened.ghost.rival_text, text);
  assert.deepEqual([opened.loadout.skin, opened.loadout.hat, opened.loadout.launcher],
    [s.loadout.skin, s.loadout.hat, s.loadout.launcher]);
});

test('a damaged, too long or foreign link opens the normal game with one line', async () => {
  const good = runDesktop(['--scene', 'Test_Game', '--seed', '5003', '--autoplay', '--frames', '900',
    '--print-challenge']).out.split('\n')[0];
  const cases = [
    ['truncated', good.slice(0, good.length - 9), '损坏'],
    ['bad characters', good.slice(0, 20) + '%20' + good.slice(20), '损坏'],
    ['another version', 'fw2.' + good.slice(4), '版本不同'],
    ['too long', good + 'A'.repeat(4000), '太长'],
    // The line is the game's own words, in the language asked for.
    ['another version, in English', 'fw2.' + good.slice(4), 'cannot be opened (another version)', '?lang=en'],
  ];
  for (const [what, fragment, says, query = ''] of cases) {
    const page = await open(query + '#challenge=' + fragment);
    await page.waitForFunction(() => window.featherway.state()?.challenge?.notice, null, { timeout: 30000 });
    const s = await state(page);
    assert.equal(s.scene, 'MainMenu', what);
    assert.ok(s.challenge.notice.includes(says), `${what}: ${s.challenge.notice}`);
    assert.ok(!s.challenge.notice.includes('\n'), what);
    if (what === 'truncated') {
      await settled(page);
      await page.screenshot({ path: join(shots, 'challenge-damaged.png') });
    }
    assert.deepEqual(page.errors, [], what);
    await page.context().close();
  }
});
