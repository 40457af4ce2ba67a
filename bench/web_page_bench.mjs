// The page's figures in headless Chromium on 127.0.0.1: its weight with
// gzip, load to the first title frame, key event to the frame that shows
// it, and the CPU the page takes while the finished title waits for a key.
//
//   node web_page_bench.mjs PAGE_FOLDER
//
// Exits 0 when every goal is met, 1 when one is missed (MISSED is printed
// beside it), 2 when a figure could not be measured.

import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { servePage, launchBrowser, openPage, waitUntilIdle } from '../tests/web/page_session.mjs';

const kLoads = 7;
const kKeys = 40;
const kIdleSeconds = 5;

// CPU seconds (user + system) of the descendants of a process, from /proc.
function treeCpuSeconds(root) {
  const stats = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // the process ended meanwhile
    }
  }
  let ticks = 0;
  const below = (pid) => stats.has(pid) && pid > 1 && (stats.get(pid).parent === root || below(stats.get(pid).parent));
  for (const [pid, stat] of stats) if (below(pid)) ticks += stat.ticks;
  return ticks / 100;  // USER_HZ
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let missed = false;
function report(name, value, unit, goal) {
  const met = value <= goal;
  missed ||= !met;
  console.log(`${name.padEnd(44)} ${value.toFixed(unit === 'KB' ? 1 : 2).padStart(9)} ${unit.padEnd(3)}` +
    `  goal <= ${goal} ${unit}${met ? '' : '  MISSED'}`);
}

async function main() {
  const folder = process.argv[2];
  const served = await servePage(folder);
  const browser = await launchBrowser();
  try {
    // Load to first frame, over several fresh loads.
    const loads = [];
    for (let i = 0; i < kLoads; i++) {
      const { page } = await openPage(browser, `${served.url}index.html`);
      await page.waitForFunction(() => reattanzePage.state.firstFrameMs !== null, null, { polling: 1 });
      loads.push(await page.evaluate(() => reattanzePage.state.firstFrameMs));
      await page.close();
    }
    // Everything a load fetched, compressed as a static host would send it.
    const files = [...new Set(served.served.map((entry) => entry.path || 'index.html'))];
    const gzipped = files.reduce((sum, file) => sum + gzipSync(readFileSync(join(folder, file)), { level: 9 }).length, 0);
    report(`page weight, gzip (${files.join(', ')})`, gzipped / 1024, 'KB', 400);
    report(`load to first title frame (median of ${kLoads})`, median(loads), 'ms', 300);

    // CPU of the page's renderer while the finished title waits.
    const { page } = await openPage(browser, `${served.url}index.html`);
    await waitUntilIdle(page, 1);
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const taskSeconds = async () =>
      (await session.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
    const before = await taskSeconds();
    const treeBefore = treeCpuSeconds(process.pid);
    const started = Date.now();
    await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
    const busy = (await taskSeconds()) - before;
    const elapsed = (Date.now() - started) / 1000;
    report(`CPU waiting at the title for ${kIdleSeconds} s (page)`, (100 * busy) / elapsed, '%', 1);
    // For comparison: every process of the browser, its own upkeep included.
    const tree = treeCpuSeconds(process.pid) - treeBefore;
    console.log(`${'  the same, all browser processes'.padEnd(44)} ${((100 * tree) / elapsed).toFixed(2).padStart(9)} %`);

    // Key to frame: digits and Backspace typed into the first field.
    await page.keyboard.press('x');
    await waitUntilIdle(page, 2);
    await page.keyboard.press('x');
    await waitUntilIdle(page, 3);
    for (let i = 0; i < kKeys; i++) {
      const waits = await page.evaluate(() => reattanzePage.state.waits);
      await page.keyboard.press(i % 2 === 0 ? '1' : 'Backspace');
      await waitUntilIdle(page, waits + 1);
    }
    const latencies = await page.evaluate(() => reattanzePage.state.keyToFrameMs);
    if (latencies.length < kKeys) throw new Error(`only ${latencies.length} key frames were seen`);
    report(`key event to its frame (median of ${kKeys})`, median(latencies.slice(-kKeys)), 'ms', 16);
    await page.close();
  } finally {
    await browser.close();
    served.server.close();
  }
}

main().then(() => process.exit(missed ? 1 : 0), (error) => {
  console.error(`web_page_bench: ${error.message}`);
  process.exit(2);
});
