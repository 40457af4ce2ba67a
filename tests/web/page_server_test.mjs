// The page's local server (tools/serve-page.py) over the folder of `make
// web`: each file's gzip and brotli forms are sent only to a client that
// accepts them and decode to the file itself; a stale compressed file is
// never sent; nothing outside the folder is reachable, not even through
// a symbolic link beside a file of the folder; every answer, errors
// included, carries the page's policy headers; a connection that is idle
// or slow is closed after the timeout, and a flood of connections beyond
// the server's open files is answered in turn.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { kPageServerScript, startPageServer } from './page_session.mjs';

const pageFolder = process.env.REATTANZE_WEB_PAGE;

// One request for `path` exactly as written (no dot segments resolved);
// resolves to {status, headers, body} with the body as sent.
function fetchRaw(server, path, { method = 'GET', acceptEncoding } = {}) {
  const { hostname, port } = new URL(server.url);
  const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
  return new Promise((resolve, reject) => {
    const options = { hostname, port, path: `/${path}`, method, headers, agent: false };
    const outgoing = request(options, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    outgoing.setTimeout(10000, () => outgoing.destroy(new Error(`no answer for /${path}`)));
    outgoing.on('error', reject);
    outgoing.end();
  });
}

// A connection to the server that sends `first` if given; resolves once
// connected to {socket, closed}: `closed` resolves to the bytes received
// when the server ends the connection, and rejects if it has not within
// 20 s.
function openConnection(server, first) {
  const { hostname, port } = new URL(server.url);
  const socket = connect({ host: hostname, port: Number(port) });
  const chunks = [];
  socket.on('data', (chunk) => chunks.push(chunk));
  // A reset or a broken pipe is the server's close seen while writing.
  socket.on('error', () => {});
  let overdue = false;
  const guard = setTimeout(() => {
    overdue = true;
    socket.destroy();
  }, 20000);
  const closed = new Promise((resolve, reject) => socket.on('close', () => {
    clearTimeout(guard);
    if (overdue) reject(new Error('the server left the connection open'));
    else resolve(Buffer.concat(chunks));
  }));
  closed.catch(() => {});
  return new Promise((resolve, reject) => {
    socket.once('connect', () => {
      if (first !== undefined) socket.write(first);
      resolve({ socket, closed });
    });
    socket.once('close', () => reject(new Error('no connection to the server')));
  });
}

// Writes `bytes` on a connection of its own; resolves to the status and
// headers (names in lower case) of what the server sends before it closes.
async function exchangeRaw(server, bytes) {
  const text = (await (await openConnection(server, bytes)).closed).toString('latin1');
  const [statusLine, ...lines] = text.split('\r\n\r\n')[0].split('\r\n');
  const headers = Object.fromEntries(lines.map((line) => {
    const colon = line.indexOf(':');
    return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
  }));
  return { status: Number(statusLine.match(/^HTTP\/1\.[01] (\d{3}) /)?.[1]), statusLine, headers };
}

function decoded(response) {
  switch (response.headers['content-encoding']) {
    case undefined: return response.body;
    case 'br': return brotliDecompressSync(response.body);
    case 'gzip': return gunzipSync(response.body);
    default: throw new Error(`unexpected encoding ${response.headers['content-encoding']}`);
  }
}

let page;
let scratch;

before(async () => {
  assert.ok(pageFolder, 'REATTANZE_WEB_PAGE names the folder of `make web`');
  page = await startPageServer(pageFolder);
  scratch = mkdtempSync(join(tmpdir(), 'reattanze-serve-'));
});

after(async () => {
  await page?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Accept-Encoding as browsers and other clients send it, and the coding
// each must get.
const kCodings = [
  { acceptEncoding: undefined, expected: undefined },
  { acceptEncoding: 'gzip, deflate, br, zstd', expected: 'br' },
  { acceptEncoding: 'gzip, deflate', expected: 'gzip' },
  { acceptEncoding: 'GZIP', expected: 'gzip' },
  { acceptEncoding: 'br;q=0, gzip;q=0.5', expected: 'gzip' },
  { acceptEncoding: 'br;q=0, gzip;q=0', expected: undefined },
  { acceptEncoding: '*', expected: 'br' },
  { acceptEncoding: '*, br;q=0', expected: 'gzip' },
  { acceptEncoding: 'identity', expected: undefined },
  { acceptEncoding: '', expected: undefined },
];

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.txt': 'text/plain', '.svg': 'image/svg+xml',
};

test('every file of the page has its .gz and .br, sent only to a client that takes them', async () => {
  const files = readdirSync(pageFolder).filter((name) => !/\.(gz|br)$/.test(name));
  assert.ok(files.includes('index.html') && files.includes('reattanze.js'), `page files: ${files}`);
  for (const file of files) {
    const raw = readFileSync(join(pageFolder, file));
    assert.deepEqual(gunzipSync(readFileSync(join(pageFolder, `${file}.gz`))), raw, `${file}.gz`);
    assert.deepEqual(brotliDecompressSync(readFileSync(join(pageFolder, `${file}.br`))), raw, `${file}.br`);
    const type = kTypes[file.slice(file.lastIndexOf('.'))];
    for (const { acceptEncoding, expected } of kCodings) {
      const response = await fetchRaw(page, file, { acceptEncoding });
      const what = `${file} with Accept-Encoding ${JSON.stringify(acceptEncoding)}`;
      assert.equal(response.status, 200, what);
      assert.equal(response.headers['content-encoding'], expected, what);
      assert.equal(response.headers.vary, 'Accept-Encoding', what);
      assert.match(response.headers['content-security-policy'], /^default-src 'self'; script-src 'self'/, what);
      assert.equal(Number(response.headers['content-length']), response.body.length, what);
      if (type) assert.ok(response.headers['content-type'].startsWith(type), `${what}: ${response.headers['content-type']}`);
      assert.deepEqual(decoded(response), raw, what);
    }
  }
  const root = await fetchRaw(page, '', { acceptEncoding: 'br' });
  assert.equal(root.headers['content-type'], 'text/html; charset=utf-8');
  assert.deepEqual(decoded(root), readFileSync(join(pageFolder, 'index.html')));
  const head = await fetchRaw(page, 'reattanze.js', { method: 'HEAD', acceptEncoding: 'gzip' });
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-encoding'], 'gzip');
  assert.equal(head.body.length, 0);
});

test('a compressed file older than its source is not sent', async () => {
  writeFileSync(join(scratch, 'page.js'), 'new();\n');
  writeFileSync(join(scratch, 'page.js.br'), brotliCompressSync('old();\n'));
  const past = new Date(Date.now() - 60000);
  utimesSync(join(scratch, 'page.js.br'), past, past);
  const server = await startPageServer(scratch);
  try {
    const response = await fetchRaw(server, 'page.js', { acceptEncoding: 'br, gzip' });
    assert.equal(response.headers['content-encoding'], undefined);
    assert.equal(response.body.toString(), 'new();\n');
  } finally {
    await server.stop();
  }
});

test('a compressed form or a file linked from outside the folder is not sent', async () => {
  const served = join(scratch, 'linked');
  const outside = join(scratch, 'outside');
  mkdirSync(join(served, 'forms'), { recursive: true });
  mkdirSync(outside);
  writeFileSync(join(outside, 'secret.js'), 'secret();\n');
  writeFileSync(join(outside, 'secret.js.gz'), gzipSync('secret();\n'));
  writeFileSync(join(outside, 'secret.js.br'), brotliCompressSync('secret();\n'));
  writeFileSync(join(served, 'page.js'), 'plain();\n');
  symlinkSync(join('..', 'outside', 'secret.js.gz'), join(served, 'page.js.gz'));
  symlinkSync(join('..', 'outside', 'secret.js.br'), join(served, 'page.js.br'));
  symlinkSync(join('..', 'outside', 'secret.js'), join(served, 'linked.js'));
  // A link that stays inside the folder is followed.
  writeFileSync(join(served, 'page.css'), 'p{}\n');
  writeFileSync(join(served, 'forms', 'page.css.br'), brotliCompressSync('p{}\n'));
  symlinkSync(join('forms', 'page.css.br'), join(served, 'page.css.br'));
  // The forms outside are newer than the file, so only the check on where they lie keeps them out.
  const past = new Date(Date.now() - 60000);
  utimesSync(join(served, 'page.js'), past, past);
  utimesSync(join(served, 'page.css'), past, past);
  const server = await startPageServer(served);
  try {
    for (const acceptEncoding of ['br', 'gzip', 'br, gzip']) {
      const response = await fetchRaw(server, 'page.js', { acceptEncoding });
      assert.equal(response.status, 200, acceptEncoding);
      assert.equal(response.headers['content-encoding'], undefined, acceptEncoding);
      assert.equal(response.body.toString(), 'plain();\n', acceptEncoding);
    }
    const linked = await fetchRaw(server, 'linked.js');
    assert.equal(linked.status, 404);
    const inside = await fetchRaw(server, 'page.css', { acceptEncoding: 'br' });
    assert.equal(inside.headers['content-encoding'], 'br');
    assert.equal(decoded(inside).toString(), 'p{}\n');
  } finally {
    await server.stop();
  }
});

test('only files inside the folder are served, and only to GET and HEAD', async () => {
  for (const path of ['../../../../etc/passwd', '%2e%2e/%2e%2e/%2e%2e/etc/passwd', '%2Fetc%2Fpasswd', 'missing.js',
    'index.html%00.js', '.']) {
    const response = await fetchRaw(page, path);
    assert.equal(response.status, 404, path);
  }
  const post = await fetchRaw(page, '', { method: 'POST' });
  assert.equal(post.status, 501);
});

// Requests the server refuses, each written so that the server reads all
// of it before it answers (unread bytes would make its close a reset).
const kRefusals = [
  { status: 400, request: 'GARBAGE\r\n\r\n' },
  { status: 400, request: 'GET / HTTP/one\r\n\r\n' },
  { status: 404, request: 'GET /missing.js HTTP/1.1\r\nHost: x\r\n\r\n' },
  { status: 404, request: 'HEAD /missing.js HTTP/1.0\r\n\r\n' },
  { status: 414, request: `GET /${'a'.repeat(65532)}` },
  { status: 431, request: `GET / HTTP/1.1\r\n${'X: y\r\n'.repeat(101)}` },
  { status: 501, request: 'POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n' },
  { status: 505, request: 'GET / HTTP/2.0\r\n\r\n' },
];

test('every error answer carries the policy headers of a file\'s answer', async () => {
  const ok = await fetchRaw(page, 'index.html');
  assert.match(ok.headers['content-security-policy'], /^default-src 'self'/);
  assert.equal(ok.headers['x-content-type-options'], 'nosniff');
  for (const { status, request: bytes } of kRefusals) {
    const what = `${status} for ${JSON.stringify(bytes.slice(0, 40))}`;
    const answer = await exchangeRaw(page, bytes);
    assert.equal(answer.status, status, `${what}: ${answer.statusLine}`);
    assert.equal(answer.headers['content-security-policy'], ok.headers['content-security-policy'], what);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', what);
  }
});

test('a connection that sends nothing, or its request too slowly, is closed after the timeout', async () => {
  const server = await startPageServer(pageFolder, { timeoutSeconds: 0.5 });
  try {
    const idle = await openConnection(server);
    const slow = await openConnection(server, 'GET /index.html HTTP/1.1\r\nX-Slow: ');
    const trickle = setInterval(() => slow.socket.write('a'), 50);
    slow.closed.finally(() => clearInterval(trickle));
    const [idleGot, slowGot] = await Promise.all([idle.closed, slow.closed]);
    assert.equal(idleGot.length, 0);
    assert.equal(slowGot.length, 0, 'a request never finished is not answered');
  } finally {
    await server.stop();
  }
});

test('a bad folder, port or timeout is refused in one line, with exit status 2', () => {
  const cases = [
    { args: [] },
    { args: [join(scratch, 'no-such-folder')] },
    { args: [pageFolder, 'http'] },
    { args: [pageFolder, '65536'] },
    ...['soon', '0', '-1', 'inf', 'nan', ''].map((timeout) => ({ args: [pageFolder], timeout })),
  ];
  for (const { args, timeout } of cases) {
    const env = timeout === undefined ? process.env : { ...process.env, REATTANZE_SERVE_TIMEOUT: timeout };
    const run = spawnSync('python3', [kPageServerScript, ...args], { env, encoding: 'utf8', timeout: 10000 });
    const what = `${JSON.stringify(args)} timeout ${JSON.stringify(timeout)}`;
    assert.equal(run.status, 2, what);
    assert.equal(run.stdout, '', what);
    assert.match(run.stderr, /^[^\n]+\n$/, what);
  }
});

test('a flood of connections beyond its open files is answered in turn, each with its file', async () => {
  // Each connection asks for a file and, kept alive, holds on to the
  // server until the timeout. Under 64 open files a server that took every
  // connection at once would be out of descriptors before 80, unable to
  // open the file for the last ones it took or to take more.
  const server = await startPageServer(pageFolder, { timeoutSeconds: 0.5, maxOpenFiles: 64 });
  try {
    const index = readFileSync(join(pageFolder, 'index.html'));
    const flood = await Promise.all(Array.from({ length: 80 },
      () => openConnection(server, 'GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n')));
    const got = await Promise.all(flood.map(({ closed }) => closed));
    for (const bytes of got) {
      const [head] = bytes.toString('latin1').split('\r\n', 1);
      assert.equal(head, 'HTTP/1.1 200 OK');
      assert.deepEqual(bytes.subarray(bytes.length - index.length), index);
    }
  } finally {
    await server.stop();
  }
});
