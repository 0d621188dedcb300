// What a player keeps in the browser: the page's local storage holds the loadout across a reload, a bad copy is kept
// aside and replaced, and the browser's reduced-motion setting calms the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveBuild, chromiumArgs, chromiumPath } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.FW_WEB_DIR || join(here, '../../../build/web/app'));
const key = 'featherway/save';

let host, browser, context, page, baseUrl;

before(async () => {
  assert.ok(existsSync(join(site, 'featherway.js')), `no browser build in ${site} (scripts/build web)`);
  host = await serveBuild(site);
  baseUrl = host.url + '?scene=Test_Game';
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
  // A fresh profile: nothing kept from an earlier run of the tests.
  context = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  page = await context.newPage();
  await open(() => page.goto(baseUrl));
});

after(async () => {
  await browser?.close();
  await host?.close();
});

async function open(load) {
  await load();
  await page.waitForFunction(() => window.featherway && window.featherway.running, null, { timeout: 60000 });
}

const state = () => page.evaluate(() => window.featherway.state());
const kept = () => page.evaluate((k) => [localStorage.getItem(k), localStorage.getItem(k + '.bad')], key);
const warnings = (s) => s.log.filter((l) => l.level === 'warning').map((l) => l.text);

// Taps a widget where the game lays it out (its centre in drawable pixels from the bottom left).
async function tap(name) {
  await page.waitForFunction((n) => window.featherway.state().widgets[n], name, { timeout: 10000 });
  const [x, y] = (await state()).widgets[name];
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
  });
  await page.touchscreen.tap(x * box.cw / box.w, (box.h - y) * box.ch / box.h);
}

test('the loadout chosen before a reload is the one the loadout panel opens on after it', async () => {
  const first = await state();
  assert.equal(first.save.kept_in, `the browser's local storage (${key})`);
  assert.ok(warnings(first).some((w) => w.startsWith(`No saved settings in the browser's local storage (${key}) yet`)),
    JSON.stringify(warnings(first)));
  assert.deepEqual(await kept(), [null, null]);

  await tap('Button_Up_发射台');
  await page.waitForFunction(() => window.featherway.state().loadout.launcher === 1, null, { timeout: 10000 });
  await tap('Button_Complite_Read');
  await page.waitForFunction(() => window.featherway.state().launcher?.kind === 'crossbow', null, { timeout: 10000 });
  const [saved] = await kept();
  assert.ok(saved, 'nothing was kept');
  assert.equal(JSON.parse(saved).shooter_id, 1);

  await open(() => page.reload());
  const after = await state();
  assert.equal(after.loadout.launcher, 1);
  assert.equal(after.save.shooter_id, 1);
  assert.equal(after.save.hint_seen, false);  // the hint was never followed through: it shows again
  assert.deepEqual(warnings(after), []);
});

test('a bad copy in local storage is kept aside and replaced by a good one', async () => {
  await page.evaluate((k) => localStorage.setItem(k, '{"version": 1, "shooter_id": 9, "bgm_volum": 0.4'), key);
  await open(() => page.reload());
  const s = await state();
  assert.equal(s.save.shooter_id, 0);
  assert.ok(warnings(s).some((w) => w.includes('it is not JSON')), JSON.stringify(warnings(s)));
  const [now, bad] = await kept();
  assert.equal(bad, '{"version": 1, "shooter_id": 9, "bgm_volum": 0.4');
  assert.equal(JSON.parse(now).version, 1);
});

test('a field nested ten thousand deep is named in short, and the rest of the copy is kept', async () => {
  const deep = '['.repeat(10000) + ']'.repeat(10000);
  await page.evaluate(([k, d]) => localStorage.setItem(k, `{"version": 1, "shooter_id": 2, "bgm_volum": ${d}}`), [key, deep]);
  await open(() => page.reload());
  const s = await state();
  assert.equal(s.save.shooter_id, 2);
  assert.ok(warnings(s).some((w) => w.includes('bgm_volum is not a number ([[[[[[[[[[[[[[[[[[[[[[[[...)')),
    JSON.stringify(warnings(s)).slice(0, 500));
  const [now, bad] = await kept();
  assert.equal(bad.length, 20000 + 46);
  assert.equal(JSON.parse(now).shooter_id, 2);
});

test('with local storage full, a copy that cannot be kept aside is never written over', async () => {
  const newer = '{"version": 2, "skin": 1, "shooter_id": 2, "ghosts": ["a newer game\'s"]}';
  await page.evaluate(([k, text]) => {
    localStorage.clear();
    localStorage.setItem(k, text);
    // Filled to the last few bytes, as a phone's storage may be.
    for (let size = 1 << 20, i = 0; size >= 8; ) {
      try {
        localStorage.setItem('junk' + i++, 'x'.repeat(size));
      } catch (e) {
        size >>= 1;
      }
    }
  }, [key, newer]);
  await open(() => page.reload());
  const s = await state();
  assert.equal(s.save.shooter_id, 2);
  assert.ok(warnings(s).some((w) => w.includes('the old copy stays as it was and nothing is written over it')),
    JSON.stringify(warnings(s)));
  // The player's change lasts in play but does not replace the newer game's copy.
  await tap('Button_Down_发射台');
  await page.waitForFunction(() => window.featherway.state().loadout.launcher === 1, null, { timeout: 10000 });
  await tap('Button_Complite_Read');
  await page.waitForFunction(() => window.featherway.state().launcher?.kind === 'crossbow', null, { timeout: 10000 });
  assert.deepEqual(await kept(), [newer, null]);
  // With room again, the next start keeps the old copy beside the new one.
  await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('junk')).forEach((k) => localStorage.removeItem(k)));
  await open(() => page.reload());
  const [now, bad] = await kept();
  assert.equal(bad, newer);
  assert.equal(JSON.parse(now).shooter_id, 2);
});

test("the browser's reduced-motion setting calms the game", async () => {
  assert.equal((await state()).save.reduced_motion_in_play, false);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await open(() => page.reload());
  const s = await state();
  assert.equal(s.save.reduced_motion_in_play, true);
  assert.equal(s.save.reduced_motion, false);  // the player's own switch is left as it was
});
