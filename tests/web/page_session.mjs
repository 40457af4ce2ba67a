// The page of `make web` in headless Chromium: a static server for its
// folder on 127.0.0.1 and a browser driven through playwright-core; and in
// headless Firefox, driven over WebDriver BiDi through puppeteer-core.
// Shared by the browser tests and the page's benchmarks.

import { createServer } from 'node:http';
import { readFile, access, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { constants } from 'node:fs';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { dirname, extname, join, normalize, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { recordPage } from './page_record.mjs';
import { kChromiumFlags, kFirefoxPrefs, kFirefoxEnv } from './browser_options.mjs';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};

async function commandOnPath(name) {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, name);
    try {
      await access(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

export async function chromiumOnPath() {
  return commandOnPath('chromium');
}

// Serves the folder; resolves to {server, url}. Every request is counted
// with its size, for the page-weight figure. `headers` go with every answer.
export function servePage(folder, { headers = {} } = {}) {
  const served = [];
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^\/+/, '');
    try {
      const body = await readFile(join(folder, path || 'index.html'));
      served.push({ path, bytes: body.length });
      response.writeHead(200, { ...headers, 'Content-Type': kTypes[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, served, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

export const kPageServerScript = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'serve-page.py');

// The project's own local server, tools/serve-page.py, for the folder;
// resolves to {url, stop}. `timeout` ends it should the test die first.
// `timeoutSeconds` shortens its connection timeout; `maxOpenFiles` starts
// it under that limit on open files.
export async function startPageServer(folder, { timeoutSeconds, maxOpenFiles } = {}) {
  const limit = maxOpenFiles === undefined ? [] : ['prlimit', `--nofile=${maxOpenFiles}`];
  const env = timeoutSeconds === undefined ? process.env
    : { ...process.env, REATTANZE_SERVE_TIMEOUT: String(timeoutSeconds) };
  const child = spawn('timeout', ['120', ...limit, 'python3', kPageServerScript, folder], { stdio: ['ignore', 'pipe', 'ignore'], env });
  let printed = '';
  for await (const chunk of child.stdout) {
    printed += chunk;
    if (printed.includes('\n')) break;
  }
  const address = printed.match(/http:\/\/127\.0\.0\.1:\d+\//);
  if (!address) throw new Error(`the page server printed no address: ${printed}`);
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    child.kill('SIGTERM');
    await once(child, 'exit');
  };
  return { url: address[0], stop };
}

// Debian's chromium, headless, with the flags of browser_options.mjs.
export async function launchBrowser() {
  return chromium.launch({ executablePath: await chromiumOnPath(), args: kChromiumFlags });
}

// Debian's firefox-esr, headless, over WebDriver BiDi, with the prefs of
// browser_options.mjs. Firefox writes into its home folder as well as into
// the profile puppeteer makes, so it gets a scratch home of its own (the
// user's may be read-only or root's), which goes when the browser has ended.
export async function launchFirefox() {
  const home = await mkdtemp(join(tmpdir(), 'reattanze-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    protocol: 'webDriverBiDi',
    executablePath: await commandOnPath('firefox-esr'),
    headless: true,
    extraPrefsFirefox: kFirefoxPrefs,
    env: { ...process.env, ...kFirefoxEnv, HOME: home, MOZ_CRASHREPORTER_DISABLE: '1' },
  });
  browser.process().once('exit', () => rm(home, { recursive: true, force: true }).catch(() => {}));
  return browser;
}

// A playwright page (Chromium) or a puppeteer one (Firefox): the two take
// the same calls, but for the order of waitForFunction's arguments.
const isPlaywright = (page) => typeof page.context === 'function';

// Resolves when `condition(arg)`, run in the page, holds.
export function waitInPage(page, condition, arg, { timeout = 20000, polling = 5 } = {}) {
  return isPlaywright(page) ? page.waitForFunction(condition, arg, { timeout, polling })
    : page.waitForFunction(condition, { timeout, polling }, arg);
}

// Problems that show nowhere else, written to the console as errors.
function reportProblems() {
  window.addEventListener('unhandledrejection', (event) => {
    console.error(`unhandled rejection: ${event.reason}`);
  });
  document.addEventListener('securitypolicyviolation', (event) => {
    console.error(`policy report: ${event.violatedDirective} ${event.blockedURI}`);
  });
}

// Opens `url` in a new page of a browser of launchBrowser or launchFirefox,
// with the page's record (page_record.mjs) kept in it; resolves to {page,
// errors, close}. `errors` collects every JavaScript error, unhandled
// rejection, console error and breach of the Content-Security-Policy.
// Options: `still` holds the cursor lit; `context`, the browser context's
// options (in Firefox only its viewport), an 800x600 window unless given;
// `beforeLoad(page)` runs before the page loads (to hold back its requests,
// or to put in scripts of its own); `waitUntil` is goto's.
export async function openPage(browser, url, { still = false, context = {}, beforeLoad, waitUntil = 'load' } = {}) {
  const viewport = { width: 800, height: 600 };
  let page;
  let close;
  if (typeof browser.newContext === 'function') {
    const browserContext = await browser.newContext({ viewport, ...context });
    page = await browserContext.newPage();
    close = () => browserContext.close();
  } else {
    page = await browser.newPage();
    await page.setViewport(context.viewport ?? viewport);
    close = () => page.close();
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
  });
  const beforeScripts = isPlaywright(page) ? (script, arg) => page.addInitScript(script, arg)
    : (script, arg) => page.evaluateOnNewDocument(script, arg);
  await beforeScripts(recordPage, still);
  await beforeScripts(reportProblems);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url, { waitUntil });
  return { page, errors, close };
}

// Resolves when the program waits for a key with every key typed so far
// used up, and at least `waits` waits have begun; or when the run is over.
export async function waitUntilIdle(page, waits) {
  await waitInPage(page, (least) => pageRecord.ended !== null || (pageRecord.idle && pageRecord.waits >= least), waits);
}

export async function waitUntilEnded(page) {
  await waitInPage(page, () => pageRecord.ended !== null, null, { polling: 20 });
}
