#!/usr/bin/env node
// Plays the headless runner with random, often hostile, scripts and counts what went wrong: crashes, sanitizer
// reports, hangs, scripts the runner refused, non-finite numbers in the dump, and runs whose dump differs when the
// same seed and script run again (in the same build, and across builds when more than one is named). With --page
// it plays the browser build instead (tools/fuzz/page.mjs): sessions of touch storms, rotations, visibility flips,
// focus losses, lost GPU contexts, full or junk storage, offline starts and reloads.
//
//   node tools/fuzz/fuzz.mjs [--seed N] [--runs N] [--minutes M] [--jobs N] [--builds sanitize,release]
//                            [--max-frames N] [--out DIR] [--show RUN] [--page]
//
// Each run's script comes from the seed and the run's number alone, so a run reproduces on its own; every failing
// run leaves its script, command line and standard error in the output folder (build/fuzz by default); --show RUN
// prints one run's options and script instead.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function Options(argv) {
  const o = {
    seed: 1, runs: 200, minutes: 10, jobs: Number(process.env.FW_JOBS) || os.cpus().length,
    builds: ['sanitize'], maxFrames: 2400, out: path.join(root, 'build/fuzz'), show: -1, page: false,
  };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i], v = argv[i + 1];
    const number = () => {
      const n = Number(v);
      if (!Number.isFinite(n) || n < 0) Fail(`${a} needs a number of 0 or more, not '${v}'`);
      ++i;
      return n;
    };
    if (a === '--seed') o.seed = number();
    else if (a === '--runs') o.runs = number();
    else if (a === '--minutes') o.minutes = number();
    else if (a === '--jobs') o.jobs = Math.max(1, number());
    else if (a === '--max-frames') o.maxFrames = Math.max(10, number());
    else if (a === '--show') o.show = number();
    else if (a === '--page') o.page = true;
    else if (a === '--builds') { o.builds = String(v).split(',').filter(Boolean); ++i; }
    else if (a === '--out') { o.out = path.resolve(String(v)); ++i; }
    else if (a === '--help' || a === '-h') { console.log(fs.readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\nimport')[0]); process.exit(0); }
    else Fail(`unknown option '${a}' (see --help)`);
  }
  if (o.page) return o;
  for (const b of o.builds) {
    const exe = path.join(root, 'build', b, 'app/featherway');
    if (!fs.existsSync(exe)) Fail(`no ${exe}: build it first (scripts/build ${b})`);
  }
  return o;
}

function Fail(text) {
  console.error(`fuzz: ${text}`);
  process.exit(2);
}

// A small seeded generator (mulberry32): the same seed gives the same runs on every machine.
function Random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const kScenes = ['MainMenu', 'Test_Game', 'Flight_Test'];
const kButtons = [
  'Button_Start', 'Button_Setting', 'Button_返回游戏', 'Button_回主菜单', 'Button_Complite_Read', 'Button_Down_身体',
  'Button_Up_身体', 'Button_Down_装备', 'Button_Up_装备', 'Button_Down_发射台', 'Button_Up_发射台', 'Button_Tuning',
  'Button_EndPanel', 'ButtonSetting', 'Komin_light_btn', 'li_ren_lei_btn', 'Button_Quit', 'No_Such_Button',
];
const kFields = ['forwardSpeedInput', 'riseForceInput', 'fallSpeedInput', 'glideDurationInput', 'glideForwardSpeedInput'];
const kKeys = ['space', 'escape', 'enter', 'backspace', 'left', 'right', 'up', 'down', 'a', 'z', '0', '9'];
const kWidth = 1280, kHeight = 720;

// Text typed into a focused field: numbers that are finite but absurd, not numbers at all, long runs, odd bytes.
function HostileText(r) {
  const forms = [
    () => r.pick(['3.4e38', '-3.4e38', '1e30', '8e37', '1e-45', '-0', '0', '7.5', '20', '-20', '50', '30', '30.0001']),
    () => r.pick(['NaN', 'nan', 'inf', '-Infinity', '1e999', '0x10', '1,5', '７.５', '5kg', '--3', '+', '.']),
    () => '9'.repeat(r.int(20, 400)),
    () => '1' + '0'.repeat(r.int(1, 60)),
    () => String(r.next() * 10 ** r.int(-40, 40)),
    () => 'x'.repeat(r.int(1000, 200000)),
    () => r.pick(['返回游戏', '🐦🐦', '\u202e5', 'é', '%s%n%x', "'; --", '../../etc/passwd', '\\x00']),
    () => String.fromCharCode(...Array.from({ length: r.int(1, 30) }, () => r.int(0, 126)).filter((c) => c !== 10 && c !== 13)),
  ];
  let t = r.pick(forms)();
  // '#' after a space starts a comment and a line ends at CR or LF: neither may cut the typed text short.
  t = t.replace(/[\r\n]/g, ' ').replace(/(^|\s)#/g, '$1_').trim();
  return t || '0';
}

function Point(r) {
  if (r.chance(0.03)) return `${r.pick(['1e30', '-1e30', '3.4e38', '1e-40', '-0'])} ${r.pick(['1e30', '-3e38', '0'])}`;
  if (r.chance(0.15)) return `${(r.next() * 60 - 10).toFixed(2)} ${(r.next() * 14 - 7).toFixed(2)} world`;
  return `${r.int(-50, kWidth + 50)} ${r.int(-50, kHeight + 50)}`;
}

// One run: a scene, a length, a game seed, perhaps the pilot, and a script of taps, holds, drags, touches of up
// to five fingers, keys, clicks on every button and hostile text into the tuning fields.
function MakeRun(seed, index, maxFrames) {
  const r = Random((seed * 1000003 + index * 7919) >>> 0);
  const frames = r.int(60, maxFrames);
  const run = {
    scene: r.pick(kScenes), frames, gameSeed: r.int(0, 2 ** 31), autoplay: r.chance(0.25), lines: [],
  };
  const add = (frame, text) => run.lines.push(`${Math.min(frame, frames - 1)} ${text}`);
  let f = r.int(0, 30);
  while (f < frames) {
    const kind = r.int(0, 9);
    if (kind <= 1) { // tap
      const p = Point(r);
      add(f, `pointer-down ${p}`);
      add(f + r.int(0, 6), `pointer-up ${p}`);
    } else if (kind === 2) { // hold
      const p = Point(r);
      add(f, `pointer-down ${p}`);
      add(f + r.int(20, 200), `pointer-up ${p}`);
    } else if (kind === 3) { // drag
      let p = Point(r);
      add(f, `pointer-down ${p}`);
      const n = r.int(2, 20);
      for (let k = 1; k <= n; ++k) add(f + k * 2, `pointer-move ${(p = Point(r))}`);
      add(f + n * 2 + 1, `pointer-up ${p}`);
    } else if (kind === 4) { // fingers
      const n = r.int(1, 5);
      for (let id = 1; id <= n; ++id) {
        const p = Point(r);
        add(f + id, `touch-down ${id} ${p}`);
        add(f + id + r.int(1, 30), `touch-move ${id} ${Point(r)}`);
        add(f + id + r.int(30, 90), `touch-up ${id} ${Point(r)}`);
      }
    } else if (kind === 5) { // keys
      const key = r.chance(0.6) ? 'space' : r.pick(kKeys);
      add(f, `key-down ${key}`);
      add(f + r.int(0, 40), `key-up ${key}`);
    } else if (kind <= 7) { // buttons
      add(f, `click ${r.pick(kButtons)}`);
    } else { // the tuning panel
      add(f, 'click Button_Tuning');
      add(f + 2, `click ${r.pick(kFields)}`);
      for (let k = 0, n = r.int(0, 4); k < n; ++k) add(f + 3, 'key-down backspace'), add(f + 4, 'key-up backspace');
      add(f + 5, `type ${HostileText(r)}`);
      if (r.chance(0.85)) add(f + 6, 'type enter');
    }
    f += r.int(1, Math.max(2, Math.floor(frames / 25)));
  }
  return run;
}

function Command(o, build, run, files) {
  const args = ['--headless', '--scene', run.scene, '--seed', String(run.gameSeed), '--frames', String(run.frames),
    '--script', files.script, '--dump-state', files.dump];
  if (run.autoplay) args.push('--autoplay');
  return { exe: path.join(root, 'build', build, 'app/featherway'), args };
}

function Execute(cmd, timeoutMs) {
  return new Promise((resolve) => {
    const child = spawn(cmd.exe, cmd.args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    let hung = false;
    child.stderr.on('data', (d) => { if (stderr.length < 1 << 20) stderr += d; });
    const timer = setTimeout(() => { hung = true; child.kill('SIGKILL'); }, timeoutMs);
    child.on('close', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr, hung });
    });
  });
}

// Paths of the numbers that were not finite. JSON writes them as null, as it writes the nulls some sections hold
// by design (no shatter yet, no bird), so the dump names them itself.
function NonFinite(dump) {
  return Array.isArray(dump.non_finite) ? dump.non_finite : [];
}

async function Main() {
  const o = Options(process.argv.slice(2));
  if (o.page) {
    fs.mkdirSync(o.out, { recursive: true });
    const { RunPages } = await import('./page.mjs');
    try {
      process.exit((await RunPages(o, Random, root)) ? 0 : 1);
    } catch (e) {
      Fail(e.message);
    }
  }
  if (o.show >= 0) {
    const run = MakeRun(o.seed, o.show, o.maxFrames);
    const cmd = Command(o, o.builds[0], run, { script: 'script.txt', dump: 'dump.json' });
    console.log(`# ${cmd.args.join(' ')}\n${run.lines.join('\n')}`);
    return;
  }
  fs.mkdirSync(o.out, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fw_fuzz_'));
  const started = Date.now(), deadline = started + o.minutes * 60_000;
  const tally = { runs: 0, frames: 0, crashes: 0, sanitizer: 0, hangs: 0, refused: 0, nonFinite: 0, badDump: 0,
    repeated: 0, identical: 0, failed: [] };
  let next = 0;

  const keep = (index, why, run, cmd, stderr) => {
    const dir = path.join(o.out, `seed${o.seed}-run${index}`);
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'script.txt'), run.lines.join('\n') + '\n');
    fs.writeFileSync(path.join(dir, 'command.txt'), `${cmd.exe} ${cmd.args.join(' ')}\n`);
    fs.writeFileSync(path.join(dir, 'stderr.txt'), stderr);
    tally.failed.push(`run ${index}: ${why} (${dir})`);
  };

  const once = async (index, build, run, tag) => {
    const files = { script: path.join(work, `${index}.txt`), dump: path.join(work, `${index}-${tag}.json`) };
    fs.writeFileSync(files.script, run.lines.join('\n') + '\n');
    const cmd = Command(o, build, run, files);
    // The sanitizer build runs a few hundred frames a second at worst: a run far slower than that has hung.
    const res = await Execute(cmd, 60_000 + run.frames * 40);
    let dump = '';
    try { dump = fs.readFileSync(files.dump, 'utf8'); } catch { /* none written */ }
    fs.rmSync(files.dump, { force: true });
    const why = [];
    if (res.hung) { ++tally.hangs; why.push('hang'); }
    else if (res.signal || (res.code !== 0 && res.code !== 1 && res.code !== 2)) { ++tally.crashes; why.push(`crash (${res.signal || res.code})`); }
    if (/runtime error:|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer/.test(res.stderr)) {
      ++tally.sanitizer;
      why.push('sanitizer report');
    }
    if (res.code === 2) { ++tally.refused; why.push('script refused'); }
    let parsed = null;
    if (!res.hung && !res.signal && res.code !== 2) {
      try { parsed = JSON.parse(dump); } catch { ++tally.badDump; why.push('no readable dump'); }
    }
    if (parsed) {
      const bad = NonFinite(parsed);
      if (bad.length) { ++tally.nonFinite; why.push(`non-finite ${bad.slice(0, 5).join(' ')}`); }
    }
    if (why.length) keep(index, `${why.join(', ')} [${build}]`, run, cmd, res.stderr);
    return { dump, ok: why.length === 0 };
  };

  const worker = async () => {
    while (next < o.runs && Date.now() < deadline) {
      const index = next++;
      const run = MakeRun(o.seed, index, o.maxFrames);
      const first = await once(index, o.builds[0], run, 'a');
      ++tally.runs;
      tally.frames += run.frames;
      // One run in eight plays again, in every build named, and must leave the same dump to the byte.
      if (first.ok && index % 8 === 0) {
        let same = true;
        for (const [k, build] of o.builds.entries()) {
          const again = await once(index, build, run, `b${k}`);
          if (again.ok && again.dump !== first.dump) {
            same = false;
            keep(index, `dump differs on a second run [${o.builds[0]} vs ${build}]`, run, Command(o, build, run,
              { script: 'script.txt', dump: 'dump.json' }), '');
          }
        }
        ++tally.repeated;
        if (same) ++tally.identical;
      }
      fs.rmSync(path.join(work, `${index}.txt`), { force: true });
    }
  };

  console.log(`fuzz: seed ${o.seed}, up to ${o.runs} runs or ${o.minutes} minutes, ${o.jobs} at once, ` +
    `builds ${o.builds.join(' and ')}`);
  const ticker = setInterval(() => console.log(`fuzz: ${tally.runs} runs, ${tally.frames} frames ` +
    `(${((Date.now() - started) / 1000).toFixed(0)} s)`), 30_000);
  await Promise.all(Array.from({ length: o.jobs }, worker));
  clearInterval(ticker);
  fs.rmSync(work, { recursive: true, force: true });

  const seconds = (Date.now() - started) / 1000;
  console.log(`fuzz: ${tally.runs} runs, ${tally.frames} frames in ${seconds.toFixed(0)} s`);
  console.log(`  crashes ${tally.crashes}, sanitizer reports ${tally.sanitizer}, hangs ${tally.hangs}, ` +
    `refused scripts ${tally.refused}, unreadable dumps ${tally.badDump}, dumps with non-finite numbers ${tally.nonFinite}`);
  console.log(`  same dump again: ${tally.identical} of ${tally.repeated}`);
  for (const f of tally.failed) console.log(`  ${f}`);
  process.exit(tally.failed.length ? 1 : 0);
}

Main();
