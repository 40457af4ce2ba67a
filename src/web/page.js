'use strict';
// The page around the program: it shows each frame the program presents on
// the canvas, blinks the cursor, sounds the bell, and hands key events to the
// program's key table. Nothing runs while the program waits for a key: no
// animation loop, and timers only for the cursor's blink and the bell's flash.

var Module = {
  print: () => {},
  printErr: (text) => console.error(text),
};

const reattanzePage = (() => {
  const kWidth = 640;
  const kHeight = 400;
  const kBlinkMs = 267;  // the PC's cursor: about 1.9 blinks a second
  const kBellHz = 800;
  const kBellSeconds = 0.15;
  const kFlashMs = 150;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endedLine = document.getElementById('ended');
  const image = new ImageData(kWidth, kHeight);
  // ?still keeps the cursor lit: the tests compare the canvas with fixed images.
  const blinking = !new URLSearchParams(location.search).has('still');
  const encoder = new TextEncoder();

  // What the tests and the benchmarks read.
  const state = {
    frames: 0,
    bells: 0,
    waits: 0,
    waiting: false,
    ended: null,          // the exit status once the run is over
    firstFrameMs: null,   // since the page started loading
    keyToFrameMs: [],     // from a key event to the frame that followed it
  };

  let cursor = null;      // {x, y, width, height, red, green, blue}, or null
  let lit = true;
  let blinkTimer = null;
  let flashTimer = null;
  let audio = null;
  let wake = null;        // ends the program's wait for a key
  let ready = false;      // the program runs and takes keys
  let pendingKeys = [];   // typed while the program was loading
  let keyAt = null;

  function draw() {
    context.putImageData(image, 0, 0);
    if (cursor && lit) {
      context.fillStyle = `rgb(${cursor.red},${cursor.green},${cursor.blue})`;
      context.fillRect(cursor.x, cursor.y, cursor.width, cursor.height);
    }
  }

  function blink() {
    lit = !lit;
    draw();
  }

  function showFrame(rgba, box) {
    image.data.set(rgba);
    cursor = box;
    lit = true;
    clearInterval(blinkTimer);
    blinkTimer = cursor && blinking ? setInterval(blink, kBlinkMs) : null;
    draw();
    // The browser shows the new image in its next frame, whose callbacks run
    // just before it is painted: the figures are taken there.
    if (state.frames === 0) requestAnimationFrame(() => { state.firstFrameMs = performance.now(); });
    if (keyAt !== null) {
      const typedAt = keyAt;
      keyAt = null;
      requestAnimationFrame(() => state.keyToFrameMs.push(performance.now() - typedAt));
    }
    state.frames++;
  }

  function tone() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    if (!audio) audio = new AudioContextClass();
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = kBellHz;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    const start = audio.currentTime;
    oscillator.start(start);
    oscillator.stop(start + kBellSeconds);
  }

  // A tone for the ears and a flash of the canvas border for the eyes.
  function ringBell() {
    state.bells++;
    canvas.classList.add('bell');
    clearTimeout(flashTimer);
    flashTimer = setTimeout(() => canvas.classList.remove('bell'), kFlashMs);
    tone();
  }

  function waitForKey(timeoutMs) {
    return new Promise((resolve) => {
      state.waits++;
      state.waiting = true;
      wake = resolve;
      if (timeoutMs >= 0) {
        setTimeout(() => {
          if (wake !== resolve) return;
          wake = null;
          state.waiting = false;
          resolve();
        }, timeoutMs);
      }
    });
  }

  function sleep(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  function writeText(text, at) {
    const bytes = encoder.encode(text).subarray(0, 63);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
  }

  // Hands one key event to the program; true when the program took it.
  function send(key, code, modifiers) {
    const buffer = Module._reattanze_key_text();
    writeText(key, buffer);
    writeText(code, buffer + 64);
    if (!Module._reattanze_key(modifiers)) return false;
    if (wake) {
      const resume = wake;
      wake = null;
      state.waiting = false;
      resume();
    }
    return true;
  }

  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  function onKeyDown(event) {
    if (event.isComposing || state.ended !== null) return;
    const modifiers = modifiersOf(event);
    if (!ready) {
      // Before the program runs its table cannot answer: keep the key for it,
      // and keep it from the browser unless it is a browser shortcut.
      pendingKeys.push([event.key, event.code, modifiers]);
      if (!event.ctrlKey && !event.metaKey) event.preventDefault();
      return;
    }
    if (send(event.key, event.code, modifiers)) {
      event.preventDefault();
      keyAt = event.timeStamp;
    }
  }

  // A paste arrives as typed characters, line ends as Enter.
  function onPaste(event) {
    if (!ready || state.ended !== null) return;
    event.preventDefault();
    const text = event.clipboardData.getData('text').replace(/\r\n?/g, '\n');
    for (const character of text) {
      send(character === '\n' ? 'Enter' : character === '\t' ? 'Tab' : character, '', 0);
    }
  }

  // The largest whole scale, in the screen's own pixels, that fits the window
  // with the line below, centred at a whole screen pixel: at a device pixel
  // ratio of 1.5 a factor of 2 is 1280 screen pixels, not 1920, so that every
  // pixel of the PC's stays square and sharp. A window smaller than the
  // canvas shows it from the top left, and scrolls.
  function fit() {
    const ratio = devicePixelRatio || 1;
    const roomWidth = document.documentElement.clientWidth * ratio;
    const roomHeight = (innerHeight - endedLine.offsetHeight) * ratio;
    const factor = Math.max(1, Math.floor(Math.min(roomWidth / kWidth, roomHeight / kHeight)));
    const width = kWidth * factor;
    const height = kHeight * factor;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    const left = Math.max(0, Math.floor((roomWidth - width) / 2));
    const top = Math.max(0, Math.floor((roomHeight - height) / 2));
    canvas.style.margin = `${top / ratio}px 0 0 ${left / ratio}px`;
    endedLine.style.width = `${Math.max(roomWidth, left + width) / ratio}px`;
  }

  // Zooming fires resize; a move to a screen of another pixel ratio does not.
  function watchPixelRatio() {
    matchMedia(`(resolution: ${devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchPixelRatio();
    }, { once: true });
  }

  function started() {
    ready = true;
    const typed = pendingKeys;
    pendingKeys = [];
    for (const [key, code, modifiers] of typed) send(key, code, modifiers);
  }

  function ended(status) {
    state.ended = status;
    endedLine.classList.add('shown');
  }

  addEventListener('keydown', onKeyDown);
  addEventListener('paste', onPaste);
  addEventListener('resize', fit);
  watchPixelRatio();
  document.getElementById('restart').addEventListener('click', () => location.reload());
  fit();

  return { state, showFrame, ringBell, waitForKey, sleep, started, ended };
})();
