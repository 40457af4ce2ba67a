// The page's figures in headless Chromium on 127.0.0.1: its weight with
// gzip, load to the first title frame, key event to the frame that shows
// it, and the CPU the page takes while the finished title waits for a key.
//
//   node web_page_bench.mjs PAGE_FOLDER
//
// Exits 0 when every goal is met, 1 when one is missed (MISSED is printed
// beside it), 2 when a figure could not be measured.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { servePage, launchBrowser, openPage, waitUntilIdle } from '../tests/web/page_session.mjs';

const kLoads = 7;
const kKeys = 40;
const kIdleSeconds = 5;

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
    const started = Date.now();
    await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
    const busy = (await taskSeconds()) - before;
    report(`CPU waiting at the title for ${kIdleSeconds} s (renderer)`, (100 * busy * 1000) / (Date.now() - started), '%', 1);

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
