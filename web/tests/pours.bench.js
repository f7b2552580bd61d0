// The page's processor time while it pours, against a bare page that
// repaints the same area of a canvas of the same size ten times a second:
// the renderer and GPU processes of a Chromium of its own for each run
// (their threads' run time, from /proc), during 1 and 5 pours of half a
// second, a water bottle into a tube, poured with the mouse as a pupil does.
// Runs alternate page and bare page, round after round; the table gives
// medians, a column per page folder:
//
//   NODE_PATH=build/web-tests/node_modules \
//     node web/tests/pours.bench.js [--rounds N] [--pours 1,5] [--profile FILE] [--trace FILE] PAGE_DIR [PAGE_DIR...]
//
// --profile: Chromium's CPU profile of the page's main thread during five
// pours of the first folder, written to FILE (.cpuprofile, for DevTools),
// with the functions that took most of it on standard error.
// --trace: Chromium's trace of five pours of the first folder, written to
// FILE (for Perfetto or DevTools), with each thread's time during the
// pours and what the renderer's main thread spent it on on standard error:
// the page's main thread is mostly idle, so the sampled profile says little.
'use strict';

const fs = require('node:fs');
const lab = require('./lab.js');

const PourMs = 500;
const BareHz = 10;

// The hand of the Qt benchmark: a tube and a water bottle, the bottle set
// apart; each pour a right drag of the bottle onto the tube, ended by a click
// on the tube's foot, which the tilted bottle leaves free.
const BottleAtStart = { x: 43, y: 72 };
const BottleMoved = { x: 293, y: 92 };
const TubeAtStart = { x: 13, y: 69 };
const TubeCentre = { x: 113, y: 219 };
const TubeFoot = { x: 113, y: 276 };

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

function option(args, name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
}

// Nanoseconds each thread of the browser's renderer and GPU processes has
// run, by "pid/tid" (schedstat: finer than the 10 ms ticks of stat).
function threadTimes(browser) {
  const root = browser.process().pid;
  const parents = new Map();
  const kinds = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      const cmd = fs.readFileSync(`/proc/${name}/cmdline`, 'utf8');
      if (cmd.includes('--type=renderer')) kinds.set(Number(name), 'renderer');
      else if (cmd.includes('--type=gpu-process')) kinds.set(Number(name), 'gpu');
    } catch { /* gone meanwhile */ }
  }
  const within = (pid) => {
    for (let p = pid; p > 1 && p !== undefined; p = parents.get(p)) if (p === root) return true;
    return false;
  };
  const out = new Map();
  for (const [pid, kind] of kinds) {
    if (!within(pid)) continue;
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tasks) {
      try {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const thread = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
        out.set(`${pid}/${tid}`, { kind, thread, ns });
      } catch { /* ended meanwhile */ }
    }
  }
  return out;
}

// Milliseconds of processor time between two readings, by kind and in all,
// and by thread ("renderer:Compositor"); a thread born meanwhile counts whole.
function spent(before, after) {
  const out = { renderer: 0, gpu: 0, both: 0, threads: {} };
  for (const [key, { kind, thread, ns }] of after) {
    const ms = (ns - (before.has(key) ? before.get(key).ns : 0)) / 1e6;
    out[kind] += ms;
    out.both += ms;
    const name = `${kind}:${thread}`;
    out.threads[name] = (out.threads[name] || 0) + ms;
  }
  return out;
}

// Adds b's times into a.
function addTimes(a, b) {
  for (const k of ['renderer', 'gpu', 'both']) a[k] += b[k];
  for (const [name, ms] of Object.entries(b.threads)) a.threads[name] = (a.threads[name] || 0) + ms;
}

// The threads that ran longest, for the log.
const busiest = (cpu) => Object.entries(cpu.threads).filter(([, ms]) => ms >= 0.5).sort((x, y) => y[1] - x[1])
  .map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ');

// The page poured n times; resolves to the processor time during the pours
// and the bench area its draws covered meanwhile, with the canvas's size.
async function pageRun(dir, n, profileFile, traceFile) {
  const launched = Date.now();
  const env = await lab.start({ dir });
  const cleanups = [];
  const t = { after: (f) => cleanups.push(f) };
  try {
    const { page } = await env.open(t);
    await lab.choose(page, 'Δοκιμαστικός σωλήνας');
    await lab.choose(page, 'Νερό');
    await lab.drag(page, BottleAtStart, BottleMoved, 'left');
    await lab.drag(page, TubeAtStart, TubeCentre, 'left');
    // What the page draws while measured: the bench rectangles it is handed.
    await page.evaluate(() => {
      const area = { on: false, draws: 0, left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
      const draw = Module.page.draw;
      Module.page.draw = function (rgba, x, y, w, h, ...rest) {
        if (area.on && w > 0 && h > 0) {
          area.draws += 1;
          area.left = Math.min(area.left, x);
          area.top = Math.min(area.top, y);
          area.right = Math.max(area.right, x + w);
          area.bottom = Math.max(area.bottom, y + h);
        }
        return draw.call(this, rgba, x, y, w, h, ...rest);
      };
      window.benchArea = area;
    });
    // The changes of the set-up kept, the pointer's hint shown and gone.
    await pause(1500);
    let profiler = null;
    if (profileFile) {
      profiler = await page.createCDPSession();
      await profiler.send('Profiler.enable');
      await profiler.send('Profiler.setSamplingInterval', { interval: 200 });
    }
    if (traceFile) await page.tracing.start({ path: traceFile, categories: TraceCategories });
    const total = { renderer: 0, gpu: 0, both: 0, threads: {} };
    let wall = 0;
    const age = Date.now() - launched;
    for (let i = 0; i < n; ++i) {
      await lab.drag(page, BottleMoved, TubeCentre);
      await page.evaluate(() => { window.benchArea.on = true; performance.mark('pour'); });
      if (profiler) await profiler.send('Profiler.start');
      const before = threadTimes(env.browser);
      const started = Date.now();
      await pause(PourMs);
      const after = threadTimes(env.browser);
      wall += Date.now() - started;
      if (profiler) {
        const { profile } = await profiler.send('Profiler.stop');
        if (i === n - 1) writeProfile(profileFile, profile);
      }
      await page.evaluate(() => { window.benchArea.on = false; performance.mark('poured'); });
      addTimes(total, spent(before, after));
      await lab.click(page, TubeFoot.x, TubeFoot.y);
      await pause(50);
    }
    if (traceFile) {
      await page.tracing.stop();
      summariseTrace(traceFile);
    }
    const area = await page.evaluate(() => window.benchArea);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
        scale: window.orventila.scale() };
    });
    const s = await lab.state(page);
    if (!(lab.item(s, '#1').Amount > 0)) throw new Error('the page poured nothing: ' + JSON.stringify(s));
    return { cpu: total, wall, area, canvas, age };
  } finally {
    for (const f of cleanups.reverse()) await f();
    await env.close();
  }
}

// The yardstick: a canvas of the page's size at its place, repainting one
// area ten times a second from pictures made once (two, taken in turns, so
// that each repaint changes its pixels), for ms.
const BarePage = `<!DOCTYPE html><html><head><meta charset="utf-8"><style>
  html, body { margin: 0; height: 100%; overflow: hidden; background: #3a6ea5; }
  canvas { position: absolute; image-rendering: pixelated; }
</style></head><body><canvas id="canvas"></canvas></body></html>`;

// Measured at the age the page's browser had when its pours began: a fresh
// browser is busy with itself for a while, longer on a loaded machine.
async function bareRun(layout, ms) {
  const launched = Date.now();
  const env = await lab.start({ dir: null });
  try {
    const context = await env.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    await page.setContent(BarePage);
    await page.evaluate((l, hz) => {
      const c = document.getElementById('canvas');
      const k = l.canvas.scale;
      Object.assign(c.style, { left: l.canvas.left + 'px', top: l.canvas.top + 'px', width: l.canvas.cssWidth + 'px', height: l.canvas.cssHeight + 'px' });
      c.width = l.canvas.width;
      c.height = l.canvas.height;
      const ctx = c.getContext('2d');
      ctx.fillStyle = '#fff';
      ctx.fillRect(0, 0, c.width, c.height);
      const w = Math.max(1, l.area.right - l.area.left) * k;
      const h = Math.max(1, l.area.bottom - l.area.top) * k;
      const pictures = [0xe0, 0xff].map((v) => {
        const p = new ImageData(w, h);
        p.data.fill(v);
        return p;
      });
      let turn = 0;
      window.bareTimer = setInterval(() => {
        turn ^= 1;
        ctx.putImageData(pictures[turn], l.area.left * k, l.area.top * k);
      }, 1000 / hz);
    }, layout, BareHz);
    await pause(Math.max(1500, layout.age - (Date.now() - launched)));
    const before = threadTimes(env.browser);
    const started = Date.now();
    await pause(ms);
    const after = threadTimes(env.browser);
    const wall = Date.now() - started;
    await context.close();
    return { cpu: spent(before, after), wall };
  } finally {
    await env.close();
  }
}

const TraceCategories = ['toplevel', 'blink', 'cc', 'v8', 'v8.wasm', 'devtools.timeline', 'blink.user_timing',
  'disabled-by-default-devtools.timeline', 'gpu', 'viz', 'audio'];

// From a trace: each thread's time (its top-level events' thread time)
// during the pours, between the marks, and the renderer main thread's tasks
// by kind: timers, frames with an animation frame callback, frames without.
function summariseTrace(file) {
  const events = JSON.parse(fs.readFileSync(file, 'utf8')).traceEvents;
  const names = new Map();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}/${e.tid}`, e.args.name);
  const windows = [];
  for (const e of events.filter((m) => m.name === 'pour' || m.name === 'poured').sort((a, b) => a.ts - b.ts)) {
    if (e.name === 'pour') windows.push([e.ts, Infinity]);
    else if (windows.length > 0) windows[windows.length - 1][1] = e.ts;
  }
  const inside = (ts) => windows.some(([from, to]) => ts >= from && ts < to);
  const byThread = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || e.tdur === undefined) continue;
    const key = `${e.pid}/${e.tid}`;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  const threads = new Map();
  const kinds = new Map();
  let frames = 0;
  for (const [key, list] of byThread) {
    list.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const thread = (names.get(key) || '?').replace(/\d+$/, '');
    const main = thread === 'CrRendererMain';
    let end = -1;
    let top = null;
    const close = () => {
      if (!top || !inside(top.event.ts)) return;
      const kind = top.frame ? (top.animation ? 'frames with animation callbacks' : 'frames without')
        : top.timer ? 'timers' : 'other tasks';
      const k = kinds.get(kind) || { ms: 0, count: 0 };
      kinds.set(kind, { ms: k.ms + top.event.tdur / 1000, count: k.count + 1 });
      if (top.frame) frames += 1;
    };
    for (const e of list) {
      if (e.ts >= end) {
        if (main) close();
        end = e.ts + e.dur;
        top = { event: e, frame: false, animation: false, timer: false };
        if (inside(e.ts)) threads.set(thread, (threads.get(thread) || 0) + e.tdur / 1000);
      }
      if (!main) continue;
      if (e.name === 'ProxyMain::BeginMainFrame') top.frame = true;
      if (e.name === 'FireAnimationFrame') top.animation = true;
      if (e.name === 'TimerFire') top.timer = true;
    }
    if (main) close();
  }
  const lines = [...threads].filter(([, ms]) => ms >= 0.5).sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `  ${ms.toFixed(1).padStart(7)} ms  ${name}`);
  const tasks = [...kinds].sort((a, b) => b[1].ms - a[1].ms)
    .map(([kind, k]) => `  ${k.ms.toFixed(1).padStart(7)} ms  ${kind} (${k.count})`);
  process.stderr.write(`trace of ${windows.length} pours written to ${file}; each thread's time during them:\n${lines.join('\n')}\n`
    + `the renderer's main thread, ${frames} main frames:\n${tasks.join('\n')}\n`);
}

// The self time of the profile's functions, most first.
function writeProfile(file, profile) {
  fs.writeFileSync(file, JSON.stringify(profile));
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const counts = new Map();
  for (const id of profile.samples) counts.set(id, (counts.get(id) || 0) + 1);
  let all = 0;
  for (const [id, count] of counts) {
    const f = byId.get(id).callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? f.url.replace(/^.*\//, '') : ''}:${f.lineNumber}`;
    self.set(name, (self.get(name) || 0) + count);
    all += count;
  }
  const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 25);
  process.stderr.write(`profile of the last pour, ${all} samples, written to ${file}:\n`);
  for (const [name, count] of top) process.stderr.write(`  ${((100 * count) / all).toFixed(1).padStart(5)} %  ${name}\n`);
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  const args = process.argv.slice(2);
  const rounds = Number(option(args, '--rounds', 3));
  const profileFile = option(args, '--profile', null);
  const traceFile = option(args, '--trace', null);
  const Pours = option(args, '--pours', '1,5').split(',').map(Number);
  const dirs = args.length > 0 ? args : [lab.PageDir];
  if (profileFile) await pageRun(dirs[0], 5, profileFile, null);
  if (traceFile) await pageRun(dirs[0], 5, null, traceFile);
  // runs[dir][n]: { page: [], bare: [] } of measurements
  const runs = dirs.map(() => Object.fromEntries(Pours.map((n) => [n, { page: [], bare: [] }])));
  for (let round = 1; round <= rounds; ++round) {
    for (const n of Pours) {
      for (const [i, dir] of dirs.entries()) {
        process.stderr.write(`page pours, round ${round}/${rounds}: ${n} in ${dir}\n`);
        const p = await pageRun(dir, n, null);
        const b = await bareRun(p, p.wall);
        process.stderr.write(`  page ${p.cpu.both.toFixed(1)} ms over ${p.wall} ms (${busiest(p.cpu)}), ${p.area.draws} draws in `
          + `[${p.area.left}, ${p.area.top}, ${p.area.right}, ${p.area.bottom});\n  bare ${b.cpu.both.toFixed(1)} ms over ${b.wall} ms (${busiest(b.cpu)})\n`);
        runs[i][n].page.push(p);
        runs[i][n].bare.push(b);
      }
    }
  }
  const rows = [];
  for (const n of Pours) {
    const what = `${n} pour${n > 1 ? 's' : ''}`;
    rows.push([`${what} cpu ms: page`, (r) => median(r[n].page.map((m) => m.cpu.both))]);
    rows.push([`${what} cpu ms: bare page`, (r) => median(r[n].bare.map((m) => m.cpu.both))]);
    rows.push([`${what}: page draws/s`, (r) => median(r[n].page.map((m) => (1000 * m.area.draws) / m.wall))]);
  }
  const goals = Pours.map((n) => [`page: ${n} pour${n > 1 ? 's' : ''} cpu over bare page`,
    (r) => median(r[n].page.map((m) => m.cpu.both)) / median(r[n].bare.map((m) => m.cpu.both))]);
  const labels = [...rows, ...goals].map((r) => r[0]);
  const width = Math.max(...labels.map((l) => l.length)) + 2;
  const header = (title) => title.padEnd(width) + dirs.map((d) => d.slice(-16).padStart(18)).join('');
  const line = ([label, value], digits) => label.padEnd(width) + runs.map((r) => value(r).toFixed(digits).padStart(18)).join('');
  console.log(header('page (renderer and GPU processes)'));
  for (const r of rows) console.log(line(r, 1));
  console.log();
  console.log('page, as the goals are put');
  for (const g of goals) console.log(line(g, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
