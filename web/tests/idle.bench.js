// How much the page works when nothing happens and while it pours: the
// main thread's busy time (Chromium's Performance.getMetrics TaskDuration),
// the processor time of the renderer and GPU processes (from /proc), and the
// timeouts, animation frames and canvas draws the page runs, for each page
// folder given (say, one built before a change and one after):
//
//   NODE_PATH=build/web-tests/node_modules LABSIM=build/labsim/labsim \
//     node web/tests/idle.bench.js PAGE_DIR [PAGE_DIR...] [--seconds N]
//
// Cases: a fresh page; at rest after a stir (a strip's and the rod's timers
// kept); during one pour; during five pours at once. Prints a Markdown table.
'use strict';

const lab = require('./lab.js');
const idle = require('./idle.js');

const args = process.argv.slice(2);
const at = args.indexOf('--seconds');
const seconds = at >= 0 ? Number(args.splice(at, 2)[1]) : 4;
const dirs = args.length > 0 ? args : [lab.PageDir];

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// One page in a browser of its own, so that its processes are the only ones.
async function measure(dir, name, address, prepare) {
  process.env.ORVENTILA_PAGE = dir;
  delete require.cache[require.resolve('./lab.js')];
  const fresh = require('./lab.js');
  const env = await fresh.start();
  const cleanups = [];
  const t = { after: (f) => cleanups.push(f) };
  try {
    const { page } = await env.open(t, { address });
    await prepare(page);
    await idle.countPage(page);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const cpu0 = idle.chromiumCpu(env.browser);
    const task0 = await busy();
    const lab0 = await idle.labCounts(page);
    const start = Date.now();
    await pause(seconds * 1000);
    const wall = (Date.now() - start) / 1000;
    const task1 = await busy();
    const cpu1 = idle.chromiumCpu(env.browser);
    const lab1 = await idle.labCounts(page);
    const counts = await page.evaluate(() => window.idleCounts());
    const per = (n) => (n / wall).toFixed(1);
    const pct = (s) => ((100 * s) / wall).toFixed(2);
    return {
      name,
      main: pct(task1 - task0),
      renderer: pct(cpu1.renderer - cpu0.renderer),
      gpu: pct(cpu1.gpu - cpu0.gpu),
      all: pct(cpu1.all - cpu0.all),
      timeouts: per(counts.timeouts),
      frames: per(counts.frames),
      draws: per(counts.draws),
      wakeups: lab0 ? per(lab1.wakeups - lab0.wakeups) : '-',
      saves: lab0 ? per(lab1.saves - lab0.saves) : '-',
    };
  } finally {
    for (const f of cleanups.reverse()) await f();
    await env.close();
  }
}

async function main() {
  const stirLink = idle.linkTo(idle.StirBench);
  const pourLink = idle.linkTo(idle.PourBench);
  const cases = [
    ['a fresh page', '', async () => pause(3000)],
    ['at rest after a stir', stirLink, async (page) => { await idle.stir(page); await pause(3000); }],
    ['one pour', pourLink, async (page) => {
      await lab.drag(page, idle.PourBottle(0), idle.PourTube(0));
      await pause(300);
    }],
    ['five pours', pourLink, async (page) => {
      for (let i = 0; i < 5; ++i) await lab.drag(page, idle.PourBottle(i), idle.PourTube(i));
      await pause(300);
    }],
  ];
  const rows = [];
  for (const [name, address, prepare] of cases) {
    for (const dir of dirs) {
      const r = await measure(dir, name, address, prepare);
      r.page = dir;
      rows.push(r);
      process.stderr.write(JSON.stringify(r) + '\n');
    }
  }
  console.log(`| case | page | main thread % | renderer % | GPU % | all Chromium % | timeouts/s | frames/s | canvas draws/s | lab wakeups/s | lab saves/s |`);
  console.log('|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.name} | ${r.page} | ${r.main} | ${r.renderer} | ${r.gpu} | ${r.all} | ${r.timeouts} | ${r.frames} | ${r.draws} | ${r.wakeups} | ${r.saves} |`);
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
