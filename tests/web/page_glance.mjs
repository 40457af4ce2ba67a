// One short look at the page in one browser, for the loopback test to trace:
//   node page_glance.mjs chromium|firefox
// serves REATTANZE_WEB_PAGE on 127.0.0.1, opens it, waits for the program's
// first screen and closes. Prints the page's address on stdout.

import { servePage, launchBrowser, launchFirefox, openPage, waitUntilIdle } from './page_session.mjs';

const kLaunchers = { chromium: launchBrowser, firefox: launchFirefox };

const launch = kLaunchers[process.argv[2]];
const folder = process.env.REATTANZE_WEB_PAGE;
if (!launch || !folder) {
  process.stderr.write('usage: REATTANZE_WEB_PAGE=FOLDER node page_glance.mjs chromium|firefox\n');
  process.exit(2);
}

// A bound on the whole look, should a browser never show the page; the
// launchers end their browsers as the process exits.
setTimeout(() => {
  process.stderr.write('page_glance: no first screen within 90 s\n');
  process.exit(1);
}, 90000).unref();

const served = await servePage(folder);
const browser = await launch();
try {
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`);
  await waitUntilIdle(page, 1);
  await close();
  if (errors.length > 0) throw new Error(errors.join('\n'));
  process.stdout.write(`${served.url}\n`);
} finally {
  await browser.close();
  served.server.close();
}
