'use strict';
// The page around the program: it shows each frame the program presents on
// the canvas and mirrors its text rows for screen readers, blinks the
// cursor, sounds the bell, and hands key events to the program's key table:
// a keyboard's keys as they are, a touch screen's typing and a paste as the
// keys that type the text. Nothing runs while the program waits for a key:
// no animation loop, and timers only for the cursor's blink and the bell.
// The canvas takes its size from the program when it starts.

var Module = {
  print: () => {},
  printErr: (text) => console.error(text),
};

window.reattanzePage = (() => {
  const kBlinkMs = 267;  // the PC's cursor: about 1.9 blinks a second
  // It blinks for ten seconds after each change of the screen, then holds
  // still, lit, as a desktop's text fields do: every blink is a frame the
  // browser must paint, however small the change.
  const kBlinkForMs = 10000;
  const kBellHz = 800;
  const kBellMs = 150;
  const kSliceKeys = 400;  // typed text is handed over in slices, the browser runs between them

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endedLine = document.getElementById('ended');
  const keysRow = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const rowsText = document.getElementById('rows');
  const news = document.getElementById('news');
  const encoder = new TextEncoder();

  let image = null;       // the canvas's pixels, once the program has given its size
  let keyText = null;     // {at, bytes}: the program's buffer for a key event's strings
  let cursor = null;      // {x, y, width, height, red, green, blue}, or null
  let lit = true;
  let blinkTimer = null;
  let bellUntil = 0;      // performance.now() when the sounding bell ends
  let audio = null;       // {context, gain}: one oscillator, sounded by its gain; {pending} while it is made
  let audioRest = null;
  let wake = null;        // ends the program's wait for a key
  let ready = false;      // the program runs and takes keys
  let over = false;       // the run has ended
  let typed = [];         // keys of text waiting for their slice
  let feeding = false;
  let announced = false;

  function drawCursor() {
    if (!cursor || !lit) return;
    context.fillStyle = `rgb(${cursor.red},${cursor.green},${cursor.blue})`;
    context.fillRect(cursor.x, cursor.y, cursor.width, cursor.height);
  }

  // The image again where a cursor stood.
  function uncover(box) {
    if (box) context.putImageData(image, 0, 0, box.x, box.y, box.width, box.height);
  }

  // A blink touches only the cursor's cell.
  let blinksLeft = 0;
  function blink() {
    lit = !lit;
    if (lit) drawCursor();
    else uncover(cursor);
    if (--blinksLeft <= 0 && lit) stopBlinking();
  }

  function stopBlinking() {
    clearInterval(blinkTimer);
    blinkTimer = null;
    lit = true;
  }

  // Canvas rows [top, bottom) are new (rgba holds just those); the cursor's box is drawn over them.
  function showFrame(rgba, top, bottom, box) {
    if (bottom > top) {
      image.data.set(rgba, top * image.width * 4);
      context.putImageData(image, 0, 0, 0, top, image.width, bottom - top);
    }
    uncover(cursor);
    cursor = box;
    stopBlinking();
    if (cursor) {
      blinksLeft = Math.ceil(kBlinkForMs / kBlinkMs);
      blinkTimer = setInterval(blink, kBlinkMs);
    }
    drawCursor();
  }

  // The text rows, one element each, and the screen's name on the canvas.
  function showText(rows, heading) {
    while (rowsText.children.length < rows.length) rowsText.appendChild(document.createElement('div'));
    while (rowsText.children.length > rows.length) rowsText.lastChild.remove();
    rows.forEach((text, row) => {
      const element = rowsText.children[row];
      if (element.textContent !== text) element.textContent = text;
    });
    canvas.setAttribute('aria-label', heading ? `Schermo del programma: ${heading}` : 'Schermo del programma');
  }

  // What a wait brings that is new, for the polite live region. A blank that
  // comes and goes makes the same words count as news again.
  function announce(text) {
    announced = !announced;
    news.textContent = announced ? text : `${text}\u00a0`;
  }

  function bellAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return null;
    const audioContext = new AudioContextClass();
    const oscillator = audioContext.createOscillator();
    const gain = audioContext.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = kBellHz;
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audioContext.destination);
    oscillator.start();
    return { context: audioContext, gain };
  }

  // One tone from the one oscillator; between bells its context rests, once
  // the tone has played (or at once, where the browser keeps it from playing).
  function rest() {
    if (audio.context.state === 'running' && audio.context.currentTime < audio.endsAt) {
      audioRest = setTimeout(rest, kBellMs);
    } else {
      audio.context.suspend().catch(() => {});
    }
  }

  // Making the audio context holds the page for tens of milliseconds: it is
  // made when the browser is idle after the first key (a browser lets a
  // page sound only after one), not inside the program's work, which a
  // burst of keys may have made long already.
  let toneWanted = false;
  function prepareAudio() {
    if (audio) return;
    audio = { pending: true };
    const make = () => {
      audio = bellAudio() || { context: null };
      if (toneWanted) tone();
    };
    if (window.requestIdleCallback) requestIdleCallback(make, { timeout: 500 });
    else setTimeout(make, 0);
  }

  function tone() {
    prepareAudio();
    toneWanted = audio.pending === true;
    if (!audio.context) return;
    clearTimeout(audioRest);
    if (audio.context.state === 'suspended') audio.context.resume().catch(() => {});
    const gain = audio.gain.gain;
    const start = Math.max(audio.context.currentTime, audio.endsAt || 0);
    gain.cancelScheduledValues(start);
    gain.setValueAtTime(0.08, start);
    gain.setValueAtTime(0, start + kBellMs / 1000);
    audio.endsAt = start + kBellMs / 1000;
    audioRest = setTimeout(rest, kBellMs + 50);
  }

  // A tone for the ears and a flash of the canvas border for the eyes. Bells
  // that come while one sounds are part of it: a burst of refused keys is one
  // bell, not thousands.
  function ringBell() {
    const now = performance.now();
    if (now < bellUntil) return;
    bellUntil = now + kBellMs;
    canvas.classList.add('bell');
    setTimeout(() => canvas.classList.remove('bell'), kBellMs);
    tone();
  }

  function waitForKey(timeoutMs) {
    return new Promise((resolve) => {
      wake = resolve;
      if (timeoutMs >= 0) {
        setTimeout(() => {
          if (wake !== resolve) return;
          wake = null;
          resolve();
        }, timeoutMs);
      }
    });
  }

  function sleep(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  // The text as UTF-8 with its closing zero, cut to fit the `bytes` at `at`.
  function writeText(text, at, bytes) {
    const utf8 = encoder.encode(text).subarray(0, bytes - 1);
    Module.HEAPU8.set(utf8, at);
    Module.HEAPU8[at + utf8.length] = 0;
  }

  // Hands one key event to the program; true when the program took it.
  function send(key, code, modifiers) {
    writeText(key, keyText.at, keyText.bytes);
    writeText(code, keyText.at + keyText.bytes, keyText.bytes);
    if (!Module._reattanze_key(modifiers)) return false;
    if (wake) {
      const resume = wake;
      wake = null;
      resume();
    }
    return true;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  // A keyboard's key. Before the program runs the page's first script keeps
  // it; an input method's keys (229, Unidentified) come as the text they make.
  function onKeyDown(event) {
    prepareAudio();
    if (!ready || over) return;
    if (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified') return;
    if (send(event.key, event.code, modifiersOf(event))) event.preventDefault();
  }

  // Text typed or pasted, as the keys that type it: line ends as Enter (a
  // terminal sends each as CR), a tab as Tab, a character as itself (a key
  // event's key, no code, no modifier), which the key table takes as a
  // terminal's paste: other controls dropped, characters without a key refused.
  function keysOfText(text) {
    const keys = Array.from(text.replace(/\r\n?/g, '\n'));
    for (let at = 0; at < keys.length; at++) {
      if (keys[at] === '\n') keys[at] = ['Enter', 'Enter', 0];
      else if (keys[at] === '\t') keys[at] = ['Tab', 'Tab', 0];
    }
    return keys;
  }

  function sendKey(key) {
    return typeof key === 'string' ? send(key, '', 0) : send(key[0], key[1], key[2]);
  }

  // Hands typed keys over a slice at a time; the program takes each slice
  // before the browser runs the next, so a long paste never holds the page.
  let typedAt = 0;        // the next of `typed` to hand over
  function feed() {
    feeding = false;
    if (over) {
      typed = [];
      typedAt = 0;
    }
    const end = Math.min(typed.length, typedAt + kSliceKeys);
    for (; typedAt < end; typedAt++) sendKey(typed[typedAt]);
    if (typedAt >= typed.length) {
      typed = [];
      typedAt = 0;
    }
    if (typed.length > 0) {
      feeding = true;
      setTimeout(feed, 0);
    }
  }

  function type(keys) {
    if (keys.length === 0 || over) return;
    prepareAudio();
    if (!ready) {
      for (const key of keys) reattanzeEarlyKeys.keys.push(key);
      return;
    }
    typed = typed.length === 0 ? keys : typed.concat(keys);
    if (!feeding) feed();
  }

  function onPaste(event) {
    event.preventDefault();
    type(keysOfText(event.clipboardData.getData('text')));
  }

  // A touch screen's keyboard types into the hidden input: its characters,
  // line breaks and deletions become the PC's keys, and the input stays
  // empty. Text an input method composes arrives when it is done.
  function onBeforeInput(event) {
    if (event.isComposing || event.inputType.includes('Composition')) return;
    let keys = null;
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') {
      keys = keysOfText(event.data || (event.dataTransfer && event.dataTransfer.getData('text')) || '');
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      keys = [['Enter', 'Enter', 0]];
    } else if (event.inputType === 'deleteContentBackward') {
      keys = [['Backspace', 'Backspace', 0]];
    } else if (event.inputType === 'deleteContentForward') {
      keys = [['Delete', 'Delete', 0]];
    }
    if (keys === null) return;
    event.preventDefault();
    type(keys);
  }

  function onCompositionEnd(event) {
    type(keysOfText(event.data || ''));
    typing.value = '';
  }

  function onInput(event) {
    if (!event.isComposing) typing.value = '';
  }

  // A tap (or click) on the page opens the touch screen's keyboard.
  function onClick(event) {
    if (event.target.closest('a, button')) return;
    typing.focus({ preventScroll: true });
  }

  // The row of keys a phone keyboard lacks; pressing one keeps the focus
  // (and so the keyboard) where it was.
  function onKeyButton(event) {
    const button = event.target.closest('button');
    if (!button) return;
    const modifiers = button.hasAttribute('data-ctrl') ? 2 : 0;
    // After any text still being handed over, as a key typed after it.
    type([[button.dataset.key, button.dataset.code || button.dataset.key, modifiers]]);
  }

  // The canvas's size in the screen's own pixels. At a desk: the largest
  // whole factor that fits the window with the rows below it, centred, at a
  // whole screen pixel, so that every pixel of the PC's stays square and
  // sharp (at a device pixel ratio of 1.5 a factor of 2 is 1280 screen
  // pixels). On a screen narrower than the canvas in its own pixels but not
  // in the screen's (a phone): its whole width, by a whole factor where one
  // fills nine tenths of it, else by the exact width (pixelated). A window
  // narrower than the canvas in screen pixels shows it at factor 1, and
  // scrolls. Zooming scales the canvas with the pixel ratio, rounded to a
  // whole factor. On a touch screen or a narrow one the canvas stands at the
  // top, above the keyboard that comes up. Until the program has given the
  // canvas its size there is nothing to lay out.
  let factor = null;      // screen pixels per PC pixel
  let wanted = null;      // the factor before rounding, which zooming scales
  let laidOut = null;     // {ratio, width, height} of the last layout

  function fitFactor(ratio, width, height) {
    const roomWidth = width * ratio;
    if (width < canvas.width && roomWidth >= canvas.width) {
      const whole = Math.floor(roomWidth / canvas.width);
      return whole >= 1 && whole * canvas.width >= 0.9 * roomWidth ? whole : roomWidth / canvas.width;
    }
    const roomHeight = (height - endedLine.offsetHeight - keysRow.offsetHeight) * ratio;
    return Math.max(1, Math.floor(Math.min(roomWidth / canvas.width, roomHeight / canvas.height)));
  }

  function layout() {
    if (!image) return;
    const ratio = devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    const height = innerHeight;
    if (laidOut && ratio !== laidOut.ratio) {
      wanted *= ratio / laidOut.ratio;
      factor = Math.max(1, Math.round(wanted));
    } else if (!laidOut || width !== laidOut.width || height !== laidOut.height) {
      factor = fitFactor(ratio, width, height);
      wanted = factor;
    } else {
      return;
    }
    laidOut = { ratio, width, height };
    const roomWidth = width * ratio;
    const roomHeight = (height - endedLine.offsetHeight - keysRow.offsetHeight) * ratio;
    const canvasWidth = canvas.width * factor;
    const canvasHeight = canvas.height * factor;
    canvas.style.width = `${canvasWidth / ratio}px`;
    canvas.style.height = `${canvasHeight / ratio}px`;
    const atTop = (width < canvas.width && roomWidth >= canvas.width) || matchMedia('(pointer: coarse)').matches;
    const left = Math.max(0, Math.floor((roomWidth - canvasWidth) / 2));
    const top = atTop ? 0 : Math.max(0, Math.floor((roomHeight - canvasHeight) / 2));
    canvas.style.margin = `${top / ratio}px 0 0 ${left / ratio}px`;
    const under = `${Math.max(roomWidth, left + canvasWidth) / ratio}px`;
    endedLine.style.width = under;
    keysRow.style.width = under;
  }

  // Zooming changes the pixel ratio (and fires resize); so does a move to a
  // screen of another ratio, which fires nothing else.
  function watchPixelRatio() {
    matchMedia(`(resolution: ${devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      layout();
      watchPixelRatio();
    }, { once: true });
  }

  // The program runs: the canvas takes its size, and the keys come in.
  function started(width, height) {
    canvas.width = width;
    canvas.height = height;
    image = new ImageData(width, height);
    layout();
    keyText = { at: Module._reattanze_key_text(), bytes: Module._reattanze_key_text_bytes() };
    ready = true;
    type(reattanzeEarlyKeys.take());
  }

  // The run is over (the program gives its exit status, which the page does not show).
  function ended() {
    over = true;
    typed = [];
    typedAt = 0;
    stopBlinking();
    drawCursor();
    endedLine.classList.add('shown');
  }

  addEventListener('keydown', onKeyDown);
  addEventListener('paste', onPaste);
  addEventListener('resize', layout);
  addEventListener('click', onClick);
  typing.addEventListener('beforeinput', onBeforeInput);
  typing.addEventListener('input', onInput);
  typing.addEventListener('compositionend', onCompositionEnd);
  keysRow.addEventListener('pointerdown', (event) => event.preventDefault());
  keysRow.addEventListener('mousedown', (event) => event.preventDefault());
  keysRow.addEventListener('click', onKeyButton);
  watchPixelRatio();
  document.getElementById('restart').addEventListener('click', () => location.reload());
  layout();

  return { showFrame, showText, announce, ringBell, waitForKey, sleep, started, ended };
})();
