// The page in headless Chromium: what the canvas shows at each stop of a run
// typed as key events, against the images of the native console's run of
// the same keys; the title as the doubled 320x200 picture; the bells; the
// end of the run; keys typed during the title; a storm of random keys; and
// the features Chromium is started without.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage, launchBrowser, openPage, waitUntilIdle } from './page_session.mjs';
import { expectedRun, doubledTitle, canvasPixels, assertSamePixels, pageState, typeRun } from './console_run.mjs';

const pageFolder = process.env.REATTANZE_WEB_PAGE;
const generator = process.env.REATTANZE_EXPECTED_FRAMES;

// The key names of the scripts as playwright presses them.
const kKeyNames = {
  Enter: 'Enter', F1: 'F1', Esc: 'Escape', Backspace: 'Backspace', 'Ctrl-C': 'Control+c', Break: 'Control+Pause',
  Unmapped: '€',
};

let folder;
let served;
let browser;

// The expected images of one script, made by the native run.
function expected(name, script) {
  return expectedRun(generator, folder, name, kKeyNames, script);
}

before(async () => {
  assert.ok(pageFolder && generator, 'REATTANZE_WEB_PAGE and REATTANZE_EXPECTED_FRAMES name the page and the image maker');
  folder = mkdtempSync(join(tmpdir(), 'reattanze-frames-'));
  served = await servePage(pageFolder);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  served?.server.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// Chromium honours only the last --disable-features: ours, which must hold
// every feature that playwright's own, earlier switch turns off, or a newer
// playwright-core would quietly have some of them on again.
test('the --disable-features that Chromium honours holds playwright\'s own', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto('chrome://version');
  const switches = (await page.textContent('#command_line')).split(/\s+/);
  await context.close();
  const lists = switches.filter((each) => each.startsWith('--disable-features='))
    .map((each) => each.slice('--disable-features='.length).split(','));
  assert.ok(lists.length > 1, `playwright's switch and ours: ${lists.length}`);
  const honoured = new Set(lists.at(-1));
  assert.deepEqual(lists.flat().filter((feature) => !honoured.has(feature)), []);
});

test('the typical run from the title to F shows each stop as the console does', async () => {
  const run = expected('typical_run');
  assert.equal(run.status, 0);
  assert.ok(run.bells.at(-1) > 0, 'the script has a refused answer');
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });

  await waitUntilIdle(page, 1);
  // The title at its end: the 320x200 picture, each pixel doubled.
  assertSamePixels(await canvasPixels(page), doubledTitle(run), 'the title');

  await typeRun(page, run);
  const state = await pageState(page);
  assert.equal(state.ended, 0);
  assert.equal(state.endedLine, 'shown', 'the line under the canvas says the program has ended');
  assertSamePixels(await canvasPixels(page), run.image('end'), 'the last page after F');
  assert.deepEqual(errors, []);
  await close();
});

// What a screen reader gets: Chromium's accessibility tree at each stop.
test('at each stop the accessibility tree holds the screen\'s own words', async () => {
  const run = expected('typical_run');
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  const session = await page.context().newCDPSession(page);
  const words = [
    ['REATTANZE LINEARI MONOFASI', 'premere un tasto per iniziare'],
    ['PRESENTAZIONE', 'volt per spira'],
    ['INTRODUZIONE DATI', 'Classe d\'isolamento', 'CLASSI DI ISOLAMENTO'],
    ['Classe d\'isolamento', 'Rifiutato'],
    ['Confermi (s/n)', 'Classe = B'],
    ['COLONNA 25', '25 x 25', '113', '5.32', '12.97', '0.1419'],
    ['COLONNA 28', '28 x 28', '172', '4.85', '10.56', '0.1781'],
    ['COLONNA 25', '0.1419'],
  ];
  const headings = ['REATTANZE LINEARI MONOFASI', 'PRESENTAZIONE', 'INTRODUZIONE DATI', 'INTRODUZIONE DATI',
    'INTRODUZIONE DATI', 'COLONNA 25', 'COLONNA 28', 'COLONNA 25'];
  const atStop = async (stop) => {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const text = nodes.filter((node) => !node.ignored).map((node) => node.name?.value ?? '').join('\n');
    for (const word of words[stop]) assert.ok(text.includes(word), `stop ${stop}: no "${word}" in\n${text}`);
    const image = nodes.find((node) => node.role?.value === 'image' || node.role?.value === 'img');
    assert.equal(image?.name?.value, `Schermo del programma: ${headings[stop]}`, `stop ${stop}: the canvas`);
    // One element a row, in order: the heading in its own row.
    const rows = await page.$$eval('#rows > div', (elements) => elements.map((element) => element.textContent));
    assert.equal(rows.length, 25, `stop ${stop}`);
    assert.ok(rows[stop === 0 ? 12 : 2].includes(headings[stop]), `stop ${stop}: ${rows.join('\n')}`);
  };
  await typeRun(page, run, { atStop });
  const news = await page.$eval('#news', (element) => element.textContent);
  assert.ok(news.includes('COLONNA 25'), `the live region: ${news}`);
  assert.deepEqual(errors, []);
  await close();
});

// A phone's screen, as playwright's browser context takes it.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// A phone: taps, the screen keyboard's input events, an input method's
// composition, Android's 229 keys, the row of PC keys, and a keyboard
// beside them whose keys must not arrive twice.
test('on a phone the run is typed through the hidden input and the key row', async () => {
  const run = expected('touch_run');
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true, context: kPhone });
  const session = await page.context().newCDPSession(page);
  await waitUntilIdle(page, 1);

  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('screen').getBoundingClientRect();
    const keys = document.getElementById('keys').getBoundingClientRect();
    return { top: canvas.top, width: canvas.width, keysTop: keys.top, keysHeight: keys.height };
  });
  assert.equal(layout.top, 0, 'the canvas stands at the top');
  assert.ok(Math.abs(layout.width - 390) < 0.1, `the canvas fills the width: ${layout.width}`);
  assert.ok(layout.keysHeight > 0 && layout.keysTop >= 243, 'the key row under the canvas');

  await page.tap('#screen');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'a tap focuses the input');
  const inputEvent = (inputType) => page.evaluate((type) => {
    document.getElementById('typing').dispatchEvent(
      new InputEvent('beforeinput', { inputType: type, cancelable: true, bubbles: true }));
  }, inputType);
  const press = async (key) => {
    if (key === 'Escape') return page.tap('#keys button[data-key="Escape"]');
    if (key === 'Enter') return inputEvent('insertLineBreak');
    if (key === 'Backspace') return inputEvent('deleteContentBackward');
    if (key === 'a' || key === 'i') return page.keyboard.press(key);  // a keyboard beside the screen's
    if (key === '.') {
      // Composed by an input method: it arrives when the composition ends.
      await session.send('Input.imeSetComposition', { text: key, selectionStart: 1, selectionEnd: 1 });
      return session.send('Input.insertText', { text: key });
    }
    if (key === 'f') {
      await page.evaluate(() => document.getElementById('typing').dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Unidentified', keyCode: 229, cancelable: true, bubbles: true })));
    }
    return session.send('Input.insertText', { text: key });
  };
  await typeRun(page, run, { press });
  assert.equal((await pageState(page)).ended, 0);
  assertSamePixels(await canvasPixels(page), run.image('end'), 'the last page after F');
  assert.equal(await page.evaluate(() => document.getElementById('typing').value), '', 'the input stays empty');
  assert.deepEqual(errors, []);
  await close();
});

test('the key row sends its keys, Ctrl-C the break', async () => {
  const run = expected('break_run');
  const { page, close } = await openPage(browser, `${served.url}index.html`, { still: true, context: kPhone });
  const press = (key) => (key === 'Control+c' ? page.tap('#keys button[data-code="KeyC"]') : page.keyboard.press(key));
  await typeRun(page, run, { press });
  assert.equal((await pageState(page)).ended, 130);
  assertSamePixels(await canvasPixels(page), run.image('end'), 'the page after the break');
  const names = await page.$$eval('#keys button', (buttons) => buttons.map((button) => button.textContent));
  assert.deepEqual(names, ['Esc', 'Tab', '\u2190', '\u2191', '\u2193', '\u2192', 'Home', 'End', 'Ins', 'Del', 'Ctrl-C']);
  await close();
});

// The policy a careful host sends: nothing inline, nothing from elsewhere,
// WebAssembly compiled from the page's own script.
test('the page runs as it is under a strict Content-Security-Policy', async () => {
  const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
  const strict = await servePage(pageFolder, { headers: { 'Content-Security-Policy': policy } });
  try {
    const run = expected('typical_run');
    const failed = [];
    const { page, errors, close } = await openPage(browser, `${strict.url}index.html`, {
      still: true,
      beforeLoad: (opening) => opening.on('requestfailed', (request) => failed.push(`request failed: ${request.url()}`)),
    });
    const style = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(style, 'rgb(0, 0, 0)', 'the style sheet applies');
    await typeRun(page, run);
    assert.equal((await pageState(page)).ended, 0);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('ended')).visibility), 'visible');
    assert.deepEqual([...errors, ...failed], []);
    await close();
  } finally {
    strict.server.close();
  }
});

test('the break keys end the run with the break message on the page, and it can start again', async () => {
  // Ctrl-C, and Ctrl-Break: the Pause key with Ctrl.
  for (const script of ['break_run', 'ctrl_break_run']) {
    const run = expected(script);
    assert.equal(run.status, 130, script);
    const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
    await typeRun(page, run);
    const state = await pageState(page);
    assert.equal(state.ended, 130, script);
    assert.equal(state.endedLine, 'shown', script);
    assertSamePixels(await canvasPixels(page), run.image('end'), `${script}: the page after the break`);
    // The line's button starts the program again from its title.
    await Promise.all([page.waitForEvent('load'), page.click('#restart')]);
    await waitUntilIdle(page, 1);
    const again = await pageState(page);
    assert.equal(again.ended, null, script);
    assert.notEqual(again.endedLine, 'shown', script);
    assert.deepEqual(errors, [], script);
    await close();
  }
});

test('each bell is a short tone of about 800 Hz and a flash, one at a time from one oscillator', async () => {
  // Every oscillator the page makes, every change of a gain, every time the border lights.
  const logBells = () => {
    window.bellLog = { oscillators: [], gains: [], flashes: 0 };
    const createOscillator = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      const oscillator = createOscillator.call(this);
      bellLog.oscillators.push(oscillator);
      return oscillator;
    };
    const setValueAtTime = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (value, when) {
      bellLog.gains.push({ value, when });
      return setValueAtTime.call(this, value, when);
    };
    addEventListener('DOMContentLoaded', () => {
      const canvas = document.getElementById('screen');
      new MutationObserver(() => { if (canvas.classList.contains('bell')) bellLog.flashes++; })
        .observe(canvas, { attributes: true, attributeFilter: ['class'] });
    });
  };
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, {
    still: true, beforeLoad: (opening) => opening.addInitScript(logBells),
  });
  await waitUntilIdle(page, 1);
  // The first field refuses 9, twice, a while apart.
  for (const key of ['x', 'x', '9', 'Enter', '9', 'Enter']) {
    const waits = (await pageState(page)).waits;
    await page.keyboard.press(key);
    await waitUntilIdle(page, waits + 1);
    if (key === 'Enter') await page.waitForFunction(() => !document.getElementById('screen').classList.contains('bell'));
  }
  let state = await pageState(page);
  assert.equal(state.bells, 2);
  assert.equal(state.tones, 2);
  let log = await page.evaluate(() => ({
    ...bellLog, oscillators: bellLog.oscillators.map((o) => ({ hz: o.frequency.value, type: o.type })),
  }));
  assert.deepEqual(log.oscillators, [{ hz: 800, type: 'square' }]);
  // Each tone: the gain up, and down again 0.1-0.2 s later.
  const pulses = log.gains.filter((change) => change.value > 0);
  assert.equal(pulses.length, 2);
  for (const [at, change] of log.gains.entries()) {
    if (change.value === 0) continue;
    const off = log.gains[at + 1];
    assert.ok(off && off.value === 0 && off.when - change.when >= 0.1 && off.when - change.when <= 0.2,
      JSON.stringify(log.gains));
    assert.ok(at === 0 || log.gains[at - 1].when <= change.when, `the tones overlap: ${JSON.stringify(log.gains)}`);
  }
  assert.equal(log.flashes, 2);

  // A burst: far more digits than the field holds, pasted. The bells that
  // come while one sounds are part of it.
  const waits = state.waits;
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', '1'.repeat(1000));
    dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true, bubbles: true }));
  });
  await waitUntilIdle(page, waits + 1);
  state = await pageState(page);
  log = await page.evaluate(() => ({
    oscillators: bellLog.oscillators.length, flashes: bellLog.flashes,
    pulses: bellLog.gains.filter((change) => change.value > 0).length,
  }));
  assert.ok(state.bells - 2 > 500, `${state.bells - 2} bells`);
  assert.ok(state.tones - 2 >= 1 && state.tones - 2 <= 3, `${state.tones - 2} tones for ${state.bells - 2} bells`);
  assert.equal(log.oscillators, 1);
  assert.equal(log.flashes, state.tones);
  assert.equal(log.pulses, state.tones, 'each tone sounds');
  assert.deepEqual(errors, []);
  await close();
});

test('the cursor blinks in its own cell, the rest of the page holds still', async () => {
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`);
  await waitUntilIdle(page, 1);
  for (const key of ['x', 'x']) {
    const waits = (await pageState(page)).waits;
    await page.keyboard.press(key);
    await waitUntilIdle(page, waits + 1);
  }
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = () => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // The box of the pixels that differ from the image the field was shown with.
    window.blinkSample = { lit: pixels(), pixels };
    window.changedBox = () => {
      const { lit } = blinkSample;
      const now = pixels();
      let box = null;
      for (let i = 0; i < now.length; i += 4) {
        if (now[i] === lit[i] && now[i + 1] === lit[i + 1] && now[i + 2] === lit[i + 2]) continue;
        const x = (i / 4) % canvas.width;
        const y = Math.floor(i / 4 / canvas.width);
        box = box ? { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x),
          bottom: Math.max(box.bottom, y) } : { left: x, top: y, right: x, bottom: y };
      }
      return box;
    };
  });
  const unlit = await (await page.waitForFunction(() => changedBox(), null, { polling: 20, timeout: 10000 })).jsonValue();
  // An underline of the first field's cell: 8 pixels wide, scan lines 13 and 14.
  assert.equal(unlit.right - unlit.left + 1, 8);
  assert.equal(unlit.left % 8, 0);
  assert.deepEqual([unlit.top % 16, unlit.bottom % 16], [13, 14]);
  await page.waitForFunction(() => changedBox() === null, null, { polling: 20, timeout: 10000 });
  assert.deepEqual(errors, []);
  await close();
});

// What the canvas is drawn with while a field waits, and the timers that run.
test('a blink redraws only the cursor\'s cell, and after the end nothing blinks', async () => {
  for (const script of ['typical_run', 'break_run']) {
    const run = expected(script);
    const logDraws = () => {
      window.drawLog = [];
      window.liveTimers = new Set();
      const { putImageData, fillRect } = CanvasRenderingContext2D.prototype;
      CanvasRenderingContext2D.prototype.putImageData = function (data, dx, dy, x = 0, y = 0, w = data.width, h = data.height) {
        drawLog.push({ x, y, w, h });
        return putImageData.apply(this, arguments);
      };
      CanvasRenderingContext2D.prototype.fillRect = function (x, y, w, h) {
        drawLog.push({ x, y, w, h });
        return fillRect.apply(this, arguments);
      };
      const { setInterval: set, clearInterval: clear } = window;
      window.setInterval = (...args) => { const id = set(...args); liveTimers.add(id); return id; };
      window.clearInterval = (id) => { liveTimers.delete(id); clear(id); };
    };
    const { page, close } = await openPage(browser, `${served.url}index.html`, {
      beforeLoad: (opening) => opening.addInitScript(logDraws),
    });
    await waitUntilIdle(page, 1);
    for (const key of ['x', 'x']) {
      const waits = (await pageState(page)).waits;
      await page.keyboard.press(key);
      await waitUntilIdle(page, waits + 1);
    }
    await page.evaluate(() => { drawLog.length = 0; });
    const draws = await (await page.waitForFunction(() => drawLog.length >= 4 && drawLog, null,
      { polling: 50, timeout: 10000 })).jsonValue();
    // The first field's cursor: the cell at row 8, column 50.
    for (const draw of draws) {
      assert.ok(draw.x >= 49 * 8 && draw.x + draw.w <= 50 * 8 && draw.y >= 7 * 16 && draw.y + draw.h <= 8 * 16,
        `${script}: a blink drew ${JSON.stringify(draw)}`);
    }
    // The rest of the run, to its end (the pixels are the typical run's test's: here the cursor blinks).
    for (const keys of run.batches.slice(3)) {
      const waits = (await pageState(page)).waits;
      for (const key of keys) await page.keyboard.press(key);
      await waitUntilIdle(page, waits + 1);
    }
    assert.equal((await pageState(page)).ended, run.status, script);
    assert.deepEqual(await page.evaluate(() => [...liveTimers]), [], `${script}: a timer runs after the end`);
    await close();
  }
});

test('keys typed during the title animation all arrive, in order', async () => {
  const run = expected('key_burst');
  const [keys] = run.batches;
  assert.equal(keys.length, 10);
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  await page.waitForFunction(() => pageRecord.frames > 0, null, { polling: 1 });
  for (const key of keys) await page.keyboard.press(key);
  const typedDuring = await pageState(page);
  assert.equal(typedDuring.waits, 0, 'the keys were typed while the title was still animating');
  await waitUntilIdle(page, 1);
  assertSamePixels(await canvasPixels(page), run.image(0), 'after the typed-ahead keys');
  assert.deepEqual(errors, []);
  await close();
});

test('keys typed while the page still loads are kept for the program', async () => {
  const run = expected('loading_keys');
  // Held back until the keys are typed: the page's own script (so only the
  // first script in the head runs), or the program.
  for (const held of ['page.js', 'reattanze.js']) {
    let release;
    const holding = new Promise((resolve) => { release = resolve; });
    const { page, errors, close } = await openPage(browser, `${served.url}index.html`, {
      still: true,
      waitUntil: 'commit',
      beforeLoad: (opening) => opening.route(`**/${held}`, async (route) => {
        await holding;
        await route.continue();
      }),
    });
    await page.waitForFunction((name) => typeof reattanzeEarlyKeys !== 'undefined' &&
      (name === 'page.js' || typeof reattanzePage !== 'undefined'), held);
    for (const key of run.batches[0]) await page.keyboard.press(key);
    assert.equal(await page.evaluate(() => pageRecord.frames === 0),
      true, `${held}: typed before the program ran`);
    release();
    await page.waitForFunction(() => typeof reattanzePage !== 'undefined');
    await waitUntilIdle(page, 1);
    assertSamePixels(await canvasPixels(page), run.image(0), `${held}: after the keys typed while loading`);
    assert.deepEqual(errors, [], held);
    await close();
  }
});

test('pasted text arrives as typed keys, line ends as Enter', async () => {
  const run = expected('paste_run');
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  await waitUntilIdle(page, 1);
  for (const [stop, keys] of run.batches.entries()) {
    if (stop === 0) continue;
    const waitsBefore = (await pageState(page)).waits;
    if (stop < run.batches.length - 1) {
      for (const key of keys) await page.keyboard.press(key);
    } else {
      const text = keys.map((key) => (key === 'Enter' ? '\r\n' : key)).join('');
      await page.evaluate((pasted) => {
        const data = new DataTransfer();
        data.setData('text/plain', pasted);
        dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true, bubbles: true }));
      }, text);
    }
    await waitUntilIdle(page, waitsBefore + 1);
  }
  assertSamePixels(await canvasPixels(page), run.image(run.stops - 1), 'after the paste');
  assert.equal((await pageState(page)).bells, run.bells.at(-1));
  assert.ok(run.bells.at(-1) > 0, 'the pasted text has a refused character');
  assert.deepEqual(errors, []);
  await close();
});

// The glyphs of codes 1-31 are characters, not the control keys of their
// bytes: typed or pasted into a field, each is refused with the bell, as the
// console refuses any character without a key (the script's {Unmapped}),
// and the run goes on. As their bytes ♥ would break the run (Ctrl-C), ☺
// type itself, ◘ rub out the 3, ← clear the field and ♪ answer it.
test('glyphs of the control codes, typed or pasted, are refused and the run goes on', async () => {
  const run = expected('glyph_run');
  const glyphs = ['\u2665', '\u263a', '\u25d8', '\u2190', '\u266a'];
  const asGlyphs = (keys) => {
    let next = 0;
    return keys.map((key) => (key === kKeyNames.Unmapped ? glyphs[next++] : key));
  };
  assert.equal(run.batches.at(-1).filter((key) => key === kKeyNames.Unmapped).length, glyphs.length);
  assert.ok(run.bells.at(-1) >= glyphs.length, 'the console refuses each of them');
  for (const how of ['typed', 'pasted']) {
    const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
    // A key of a layout that types the glyph: playwright knows none, the browser's input does.
    const session = await page.context().newCDPSession(page);
    const press = async (key) => {
      if (!glyphs.includes(key)) return page.keyboard.press(key);
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key, text: key, unmodifiedText: key });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key });
    };
    await waitUntilIdle(page, 1);
    for (const [stop, keys] of run.batches.entries()) {
      if (stop === 0) continue;
      const waitsBefore = (await pageState(page)).waits;
      const sent = stop === run.batches.length - 1 ? asGlyphs(keys) : keys;
      if (how === 'pasted' && stop === run.batches.length - 1) {
        await page.evaluate((pasted) => {
          const data = new DataTransfer();
          data.setData('text/plain', pasted);
          dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true, bubbles: true }));
        }, sent.map((key) => (key === 'Enter' ? '\n' : key)).join(''));
      } else {
        for (const key of sent) await press(key);
      }
      await waitUntilIdle(page, waitsBefore + 1);
    }
    const state = await pageState(page);
    assert.equal(state.ended, null, `${how}: the run goes on`);
    assertSamePixels(await canvasPixels(page), run.image(run.stops - 1), `${how}: the next field`);
    assert.equal(state.bells, run.bells.at(-1), how);
    assert.deepEqual(errors, [], how);
    await close();
  }
});

// 100 KB of digits into a field that holds far fewer: it ends as the
// console ends it, with as many bells, the keys handed over in slices.
test('a 100 KB paste ends the field as the console ends it', async () => {
  const digits = '1234567890'.repeat(10240);
  const script = join(folder, 'long_paste.keys');
  writeFileSync(script, `{wait}x{wait}x{wait}${digits}`);
  const run = expected('long_paste', script);
  assert.ok(run.bells.at(-1) > 100000, `${run.bells.at(-1)} bells`);
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  for (const key of ['x', 'x']) {
    const waits = (await pageState(page)).waits;
    await page.keyboard.press(key);
    await waitUntilIdle(page, waits + 1);
  }
  const waits = (await pageState(page)).waits;
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, cancelable: true, bubbles: true }));
  }, digits);
  await waitUntilIdle(page, waits + 1);
  const state = await pageState(page);
  assertSamePixels(await canvasPixels(page), run.image(run.stops - 1), 'after the paste');
  // A bell for each digit past the field's end: every pasted key reached the program.
  assert.equal(state.bells, run.bells.at(-1));
  assert.ok(state.tones < 100, `${state.tones} tones`);
  assert.deepEqual(errors, []);
  await close();
});

test('the paste keys bring the clipboard as typed keys, Ctrl-V stays the PC\'s key', async () => {
  const run = expected('paste_run');
  const pasted = run.batches.at(-1).map((key) => (key === 'Enter' ? '\n' : key)).join('');
  for (const shortcut of ['Control+Shift+V', 'Shift+Insert']) {
    const { page, errors, close } = await openPage(browser, `${served.url}index.html`, {
      still: true, beforeLoad: (opening) => opening.context().grantPermissions(['clipboard-read', 'clipboard-write']),
    });
    await waitUntilIdle(page, 1);
    for (const keys of run.batches.slice(1, -1)) {
      const waitsBefore = (await pageState(page)).waits;
      for (const key of keys) await page.keyboard.press(key);
      await waitUntilIdle(page, waitsBefore + 1);
    }
    await page.evaluate((text) => navigator.clipboard.writeText(text), pasted);
    const waitsBefore = (await pageState(page)).waits;
    await page.keyboard.press(shortcut);
    await waitUntilIdle(page, waitsBefore + 1);
    assertSamePixels(await canvasPixels(page), run.image(run.stops - 1), `after the paste with ${shortcut}`);
    assert.equal((await pageState(page)).bells, run.bells.at(-1), shortcut);
    assert.deepEqual(errors, []);
    await close();
  }
});

// The canvas in device pixels: a whole multiple of its size (the program's),
// centred where it fits, from the top left (scrolling, not cut off) where it
// does not.
test('the canvas is scaled by the largest whole factor of screen pixels, centred on black', async () => {
  const cases = [
    { name: 'room for 1', width: 800, height: 600, ratio: 1, factor: 1 },
    { name: 'room for 2', width: 1400, height: 900, ratio: 1, factor: 2 },
    { name: 'pixel ratio 1.5', width: 1000, height: 700, ratio: 1.5, factor: 2 },
    { name: 'pixel ratio 2, room for 1 css pixel each', width: 700, height: 500, ratio: 2, factor: 2 },
    { name: 'smaller than the canvas', width: 500, height: 300, ratio: 1, factor: 1 },
    // A phone: the width, by a whole factor where it fills nine tenths of it, at the top.
    { name: 'phone, 390 at ratio 3', width: 390, height: 844, ratio: 3, fillsWidth: true, top: 0 },
    { name: 'phone, 430 at ratio 3', width: 430, height: 932, ratio: 3, factor: 2, top: 0 },
  ];
  for (const c of cases) {
    const { page, close } = await openPage(browser, `${served.url}index.html`, {
      still: true, context: { viewport: { width: c.width, height: c.height }, deviceScaleFactor: c.ratio },
    });
    await waitUntilIdle(page, 1);
    const box = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const rect = canvas.getBoundingClientRect();
      return {
        left: rect.left, top: rect.top, width: rect.width, height: rect.height, pixels: [canvas.width, canvas.height],
        line: document.getElementById('ended').offsetHeight, background: getComputedStyle(document.body).backgroundColor,
      };
    });
    const [canvasWidth, canvasHeight] = box.pixels;
    const factor = c.fillsWidth ? (c.width * c.ratio) / canvasWidth : c.factor;
    const near = (a, b) => Math.abs(a - b) < 0.1;  // device pixels; css sizes are rounded to 1/64
    assert.ok(near(box.width * c.ratio, canvasWidth * factor) && near(box.height * c.ratio, canvasHeight * factor),
      `${c.name}: ${box.width}x${box.height} css pixels at ratio ${c.ratio}`);
    const left = Math.max(0, (c.width - box.width) / 2);
    assert.ok(Math.abs(box.left - left) <= 0.5, `${c.name}: left ${box.left}, expected ${left}`);
    const top = c.top ?? Math.max(0, (c.height - box.height - box.line) / 2);
    assert.ok(Math.abs(box.top - top) <= 0.5, `${c.name}: top ${box.top}, expected ${top}`);
    assert.equal(box.background, 'rgb(0, 0, 0)');
    await close();
  }
});

// Browser zoom as Chromium's device metrics give it: the window's pixels stay,
// the pixel ratio grows and the window's css size shrinks by the same step.
test('zoom enlarges the canvas, a whole factor of screen pixels at every step', async () => {
  const { page, close } = await openPage(browser, `${served.url}index.html`, {
    still: true, context: { viewport: { width: 1200, height: 800 }, deviceScaleFactor: 1 },
  });
  await waitUntilIdle(page, 1);
  const session = await page.context().newCDPSession(page);
  const canvasWidth = await page.evaluate(() => document.getElementById('screen').width);
  const steps = [
    { zoom: 1.5, factor: 2 }, { zoom: 2, factor: 2 }, { zoom: 3, factor: 3 }, { zoom: 0.5, factor: 1 },
    { zoom: 1, factor: 1 }, { zoom: 1.25, factor: 1 }, { zoom: 2.5, factor: 3 },
  ];
  for (const { zoom, factor } of steps) {
    await session.send('Emulation.setDeviceMetricsOverride', {
      width: Math.round(1200 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom, mobile: false,
    });
    const width = await (await page.waitForFunction((wanted) => {
      const shown = document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio;
      return devicePixelRatio === wanted.zoom && Math.abs(shown - wanted.width) < 0.1 && shown;
    }, { zoom, width: canvasWidth * factor }, { timeout: 5000 }).catch(() => null))?.jsonValue();
    const shown = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width * devicePixelRatio);
    assert.ok(width, `zoom ${zoom}: ${shown} screen pixels wide, expected ${canvasWidth * factor}`);
  }
  await close();
});

test('the font licence opens in a new tab and the run goes on', async () => {
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  await waitUntilIdle(page, 1);
  await page.keyboard.press('x');
  await waitUntilIdle(page, 2);
  await page.evaluate(() => { window.sameDocument = true; });
  const [licence] = await Promise.all([page.context().waitForEvent('page'), page.click('footer a')]);
  await licence.waitForLoadState();
  assert.ok(licence.url().endsWith('/fonts-copyright.txt'), licence.url());
  assert.ok((await licence.textContent('body')).length > 100, 'the licence text');
  await licence.close();
  assert.equal(await page.evaluate(() => window.sameDocument), true, 'the page was not left');
  const waits = (await pageState(page)).waits;
  await page.keyboard.press('x');
  await waitUntilIdle(page, waits + 1);
  assert.ok(await page.evaluate(() => document.getElementById('rows').textContent.includes('INTRODUZIONE DATI')),
    'the run went on to the form');
  assert.deepEqual(errors, []);
  await close();
});

test('the page runs opened straight from its folder', async () => {
  const { page, errors, close } = await openPage(browser, `file://${pageFolder}/index.html`);
  await waitUntilIdle(page, 1);
  assert.equal((await pageState(page)).frames > 0, true);
  assert.deepEqual(errors, []);
  await close();
});

test('keys the program takes are kept from the browser, the browser\'s own are not', async () => {
  const { page, close } = await openPage(browser, `${served.url}index.html`, { still: true });
  await waitUntilIdle(page, 1);
  const taken = (key, code, modifiers = '') => ({ key, code, ctrlKey: modifiers.includes('c'),
    shiftKey: modifiers.includes('s'), altKey: modifiers.includes('a') });
  const programs = {
    Backspace: taken('Backspace', 'Backspace'), Tab: taken('Tab', 'Tab'), Left: taken('ArrowLeft', 'ArrowLeft'),
    Right: taken('ArrowRight', 'ArrowRight'), Up: taken('ArrowUp', 'ArrowUp'), Down: taken('ArrowDown', 'ArrowDown'),
    F1: taken('F1', 'F1'), F4: taken('F4', 'F4'), F7: taken('F7', 'F7'), F10: taken('F10', 'F10'),
    'Ctrl-C': taken('c', 'KeyC', 'c'), 'Ctrl-Left': taken('ArrowLeft', 'ArrowLeft', 'c'), Esc: taken('Escape', 'Escape'),
  };
  const browsers = {
    F5: taken('F5', 'F5'), 'Ctrl-R': taken('r', 'KeyR', 'c'), 'Ctrl-Shift-R': taken('R', 'KeyR', 'cs'),
    'Alt-Left': taken('ArrowLeft', 'ArrowLeft', 'a'), 'Alt-Right': taken('ArrowRight', 'ArrowRight', 'a'),
    'Ctrl-L': taken('l', 'KeyL', 'c'), 'Alt-D': taken('d', 'KeyD', 'a'), F6: taken('F6', 'F6'),
    'Ctrl-F': taken('f', 'KeyF', 'c'), 'Ctrl-P': taken('p', 'KeyP', 'c'), F12: taken('F12', 'F12'),
    'Ctrl-Shift-I': taken('I', 'KeyI', 'cs'), F11: taken('F11', 'F11'), 'Ctrl-T': taken('t', 'KeyT', 'c'),
    'Ctrl-W': taken('w', 'KeyW', 'c'), 'Ctrl-N': taken('n', 'KeyN', 'c'), 'Ctrl-Shift-T': taken('T', 'KeyT', 'cs'),
    'Ctrl-Shift-N': taken('N', 'KeyN', 'cs'), 'Ctrl-+': taken('+', 'Equal', 'c'), 'Ctrl--': taken('-', 'Minus', 'c'),
    'Ctrl-0': taken('0', 'Digit0', 'c'), Shift: taken('Shift', 'ShiftLeft', 's'),
  };
  const prevented = await page.evaluate((cases) => {
    const result = {};
    for (const [name, init] of Object.entries(cases)) {
      const event = new KeyboardEvent('keydown', { ...init, cancelable: true, bubbles: true });
      dispatchEvent(event);
      result[name] = event.defaultPrevented;
    }
    return result;
  }, { ...programs, ...browsers });
  const wanted = {};
  for (const name of Object.keys(programs)) wanted[name] = true;
  for (const name of Object.keys(browsers)) wanted[name] = false;
  assert.deepEqual(prevented, wanted);
  await close();
});

test('10,000 random key events raise no JavaScript error', async () => {
  const { page, errors, close } = await openPage(browser, `${served.url}index.html`);
  await waitUntilIdle(page, 1);
  const taken = await page.evaluate(async () => {
    // A fixed-seed generator (mulberry32), so that a failure comes back.
    let seed = 20261224;
    const random = () => {
      seed = (seed + 0x6D2B79F5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const keys = [
      ['1', 'Digit1'], ['2', 'Digit2'], ['3', 'Digit3'], ['0', 'Digit0'], ['.', 'Period'], ['s', 'KeyS'],
      ['n', 'KeyN'], ['a', 'KeyA'], ['i', 'KeyI'], ['x', 'KeyX'], ['à', 'Quote'], ['€', 'KeyE'], [' ', 'Space'],
      ['Enter', 'Enter'], ['Backspace', 'Backspace'], ['Tab', 'Tab'], ['Escape', 'Escape'], ['Delete', 'Delete'],
      ['Insert', 'Insert'], ['ArrowLeft', 'ArrowLeft'], ['ArrowRight', 'ArrowRight'], ['Home', 'Home'],
      ['End', 'End'], ['F1', 'F1'], ['F10', 'F10'], ['Shift', 'ShiftLeft'], ['Dead', 'BracketLeft'],
    ];
    let count = 0;
    for (let i = 0; i < 10000; i++) {
      const [key, code] = keys[Math.floor(random() * keys.length)];
      const event = new KeyboardEvent('keydown', {
        key, code, cancelable: true, bubbles: true, ctrlKey: random() < 0.02, altKey: random() < 0.02,
        shiftKey: random() < 0.05,
      });
      dispatchEvent(event);
      if (event.defaultPrevented) count++;
      // Now and then let the program run, so keys arrive while it works.
      if (i % 50 === 0) await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return count;
  });
  assert.ok(taken > 5000, `most keys were taken (${taken})`);
  await waitUntilIdle(page, 1);
  assert.deepEqual(errors, []);
  await close();
});
