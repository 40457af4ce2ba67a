// The browser tests reach nothing but the loopback address: a short look at
// the page in each browser (page_glance.mjs) with every connect and send of
// the node runner, the page server and the browser traced by strace, once on
// this machine's own network and once in a network namespace that has only
// its loopback, where one can be made.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { contactsOf, isLoopback } from './socket_trace.mjs';

const strace = process.env.REATTANZE_STRACE;
const ip = process.env.REATTANZE_IP;
const glance = join(dirname(fileURLToPath(import.meta.url)), 'page_glance.mjs');

// Chromium's IPv6 reachability probe, which it runs before every host
// resolution, address literals included, with no switch to stop it: a UDP
// socket connected to a public DNS address and port, never sent on. A UDP
// connect sends nothing; a datagram sent there counts like any other.
function isChromiumIPv6Probe(contact) {
  return contact.call === 'connect' && contact.udp && contact.address === '2001:4860:4860::8888' && contact.port === 443;
}

// The command that runs a command in a new network namespace with only its
// loopback up: as root plainly, otherwise in a user namespace of its own;
// or why none can be made here (in a chroot, for one).
function networkNamespace() {
  const failures = [];
  for (const flags of [['--net'], ['--net', '--map-root-user']]) {
    const made = spawnSync('unshare', [...flags, ip, 'link', 'set', 'lo', 'up'], { encoding: 'utf8' });
    if (made.status === 0) return { prefix: ['unshare', ...flags, 'sh', '-c', '"$0" link set lo up && exec "$@"', ip] };
    failures.push(`unshare ${flags.join(' ')}: ${(made.stderr || made.error?.message || '').trim()}`);
  }
  return { reason: `no network namespace can be made here (${failures.join('; ')}); the trace on this machine's own network stands alone` };
}

// Runs the look at the page in `browser` under strace, after `prefix`;
// returns {status, stderr, pagePort, contacts, unread}.
function tracedGlance(browser, prefix = []) {
  const folder = mkdtempSync(join(tmpdir(), 'reattanze-trace-'));
  try {
    const trace = join(folder, 'trace');
    const command = [...prefix, strace, '-f', '-qq', '-yy', '-s', '0', '-e', 'signal=none',
      '-e', 'trace=connect,sendto,sendmsg,sendmmsg', '-o', trace, process.execPath, glance, browser];
    const run = spawnSync(command[0], command.slice(1), { encoding: 'utf8', timeout: 150000 });
    const pagePort = Number(run.stdout?.match(/^http:\/\/127\.0\.0\.1:(\d+)\//m)?.[1]);
    let text = '';
    try {
      text = readFileSync(trace, 'utf8');
    } catch {
      // no trace: strace could not start, which the status shows
    }
    return { status: run.status, stderr: `${run.error?.message ?? ''}${run.stderr ?? ''}`, pagePort, ...contactsOf(text) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Each address outside the loopback, with its calls and how often; and any
// resolver on the loopback (port 53), since a name looked up there goes on
// beyond it: the page is at an address and needs no name.
function outsideLoopback(contacts) {
  const seen = new Map();
  for (const contact of contacts) {
    if ((isLoopback(contact.address) && contact.port !== 53) || isChromiumIPv6Probe(contact)) continue;
    const key = `${contact.call}${contact.udp ? ' (udp)' : ''} ${contact.address} port ${contact.port}`;
    seen.set(key, (seen.get(key) ?? 0) + 1);
  }
  return [...seen].map(([key, count]) => `${key} x${count}`);
}

function assertOnlyLoopback(t, run) {
  assert.equal(run.status, 0, `the look at the page failed:\n${run.stderr}`);
  assert.deepEqual(outsideLoopback(run.contacts), [], 'addresses reached outside the loopback, or a resolver');
  assert.deepEqual(run.unread, [], 'strace lines this check cannot read');
  const page = run.contacts.filter((contact) => contact.call === 'connect' && !contact.udp
    && isLoopback(contact.address) && contact.port === run.pagePort);
  assert.ok(page.length > 0, `the trace follows the browser to the page's port ${run.pagePort}`);
  const probes = run.contacts.filter(isChromiumIPv6Probe).length;
  t.diagnostic(`${run.contacts.length - probes} connects and sends traced, all to the loopback`
    + (probes ? `, beside ${probes} IPv6 probe connects (UDP, nothing sent)` : ''));
}

// What the check reads from strace: a table of its lines, as strace 6 prints
// them, and the addresses that each yields.
test('the addresses of connects and sends are read from strace\'s lines', () => {
  const cases = [
    ['12 connect(7<TCP:[492772]>, {sa_family=AF_INET, sin_port=htons(8080), sin_addr=inet_addr("127.0.0.1")}, 16) = 0',
      [['connect', false, '127.0.0.1', 8080]]],
    ['12 connect(5<TCPv6:[1]>, {sa_family=AF_INET6, sin6_port=htons(443), sin6_flowinfo=htonl(0), inet_pton(AF_INET6, "2001:db8::1", &sin6_addr), sin6_scope_id=0}, 28 <unfinished ...>',
      [['connect', false, '2001:db8::1', 443]]],
    ['12 <... connect resumed>) = -1 EINPROGRESS (Operation now in progress)', []],
    ['12 connect(4<UDP:[492769]>, {sa_family=AF_INET, sin_port=htons(53), sin_addr=inet_addr("192.0.2.7")}, 16) = 0',
      [['connect', true, '192.0.2.7', 53]]],
    ['12 sendto(4<UDP:[192.0.2.2:46646->192.0.2.7:53]>, ""..., 1, 0, NULL, 0) = 1', [['sendto', true, '192.0.2.7', 53]]],
    ['12 sendto(9<UDPv6:[[fd00::2]:37558->[2001:db8::8]:443]>, ""..., 1, 0, NULL, 0) = 1',
      [['sendto', true, '2001:db8::8', 443]]],
    ['12 sendmsg(5<UDPv6:[3]>, {msg_name={sa_family=AF_INET6, sin6_port=htons(9), sin6_flowinfo=htonl(0), inet_pton(AF_INET6, "::ffff:127.0.0.1", &sin6_addr), sin6_scope_id=0}, msg_namelen=28, msg_iov=[{iov_base=""..., iov_len=1}], msg_iovlen=1, msg_controllen=0, msg_flags=0}, 0) = 1',
      [['sendmsg', true, '::ffff:127.0.0.1', 9]]],
    ['12 sendmmsg(6<UDP:[4]>, [{msg_hdr={msg_name={sa_family=AF_INET, sin_port=htons(53), sin_addr=inet_addr("198.51.100.1")}, msg_namelen=16, msg_iov=[{iov_base=""..., iov_len=30}], msg_iovlen=1, msg_controllen=0, msg_flags=0}, msg_len=30}, {msg_hdr={msg_name={sa_family=AF_INET6, sin6_port=htons(53), sin6_flowinfo=htonl(0), inet_pton(AF_INET6, "::1", &sin6_addr), sin6_scope_id=0}, msg_namelen=28, msg_iov=[{iov_base=""..., iov_len=30}], msg_iovlen=1, msg_controllen=0, msg_flags=0}, msg_len=30}], 2, MSG_NOSIGNAL) = 2',
      [['sendmmsg', true, '198.51.100.1', 53], ['sendmmsg', true, '::1', 53]]],
    ['12 connect(4<UNIX-STREAM:[5]>, {sa_family=AF_UNIX, sun_path="/run/dbus/system_bus_socket"}, 110) = 0', []],
    ['12 sendto(3<NETLINK:[6]>, [{nlmsg_len=20, nlmsg_type=RTM_GETADDR, nlmsg_flags=NLM_F_REQUEST|NLM_F_DUMP, nlmsg_seq=1, nlmsg_pid=0}], 20, 0, {sa_family=AF_NETLINK, nl_pid=0, nl_groups=00000000}, 12) = 20', []],
  ];
  for (const [line, expected] of cases) {
    const { contacts, unread } = contactsOf(line);
    assert.deepEqual(contacts.map((c) => [c.call, c.udp, c.address, c.port]), expected, line);
    assert.deepEqual(unread, [], line);
  }
  // An inet address in a form it does not read, or a send on an inet socket
  // with no peer: read as nothing, either could hide a contact.
  for (const line of [
    '12 connect(5<TCP:[7]>, {sa_family=AF_INET, sa_data="\\0P\\300\\0\\2\\1"}, 8) = -1 EINVAL (Invalid argument)',
    '12 sendto(5<TCP:[7]>, ""..., 10, MSG_NOSIGNAL, NULL, 0) = 10',
  ]) {
    assert.deepEqual(contactsOf(line).unread, [line]);
  }
});

test('what counts as reaching out: all but the loopback, a resolver on it, a bare probe', () => {
  const contact = (call, udp, address, port) => ({ call, udp, address, port });
  assert.deepEqual(outsideLoopback([
    contact('connect', false, '127.0.0.1', 8080),
    contact('sendto', false, '127.0.0.1', 8080),
    contact('connect', true, '2001:4860:4860::8888', 443),
    contact('connect', true, '2001:4860:4860::8888', 443),
    contact('sendto', true, '2001:4860:4860::8888', 443),
    contact('connect', false, '2001:4860:4860::8888', 443),
    contact('connect', true, '2001:4860:4860::8844', 443),
    contact('connect', true, '127.0.0.53', 53),
    contact('sendmmsg', true, '10.0.0.1', 53),
  ]), [
    'sendto (udp) 2001:4860:4860::8888 port 443 x1',
    'connect 2001:4860:4860::8888 port 443 x1',
    'connect (udp) 2001:4860:4860::8844 port 443 x1',
    'connect (udp) 127.0.0.53 port 53 x1',
    'sendmmsg (udp) 10.0.0.1 port 53 x1',
  ]);
});

test('loopback is 127.0.0.0/8 and ::1 and nothing else', () => {
  for (const address of ['127.0.0.1', '127.255.3.9', '::1', '::ffff:127.0.0.1', '::FFFF:127.1.2.3']) {
    assert.ok(isLoopback(address), address);
  }
  for (const address of ['128.0.0.1', '10.255.255.53', '0.0.0.0', '::', '::ffff:10.0.0.1', '::2', '2001:4860:4860::8888',
    'fe80::1', '1.127.0.0']) {
    assert.ok(!isLoopback(address), address);
  }
});

// Without the programs named, the tests fail on that rather than skip.
const configured = Boolean(strace && ip && process.env.REATTANZE_WEB_PAGE);
const namespace = configured ? networkNamespace() : {};

for (const browser of ['chromium', 'firefox']) {
  test(`${browser} reaches nothing but the loopback on this machine's network`, (t) => {
    assert.ok(configured, 'REATTANZE_STRACE, REATTANZE_IP and REATTANZE_WEB_PAGE name strace, ip and the page');
    assertOnlyLoopback(t, tracedGlance(browser));
  });

  test(`${browser} reaches nothing but the loopback in a network namespace with no way out`,
    { skip: namespace.reason ?? false }, (t) => {
      assert.ok(configured, 'REATTANZE_STRACE, REATTANZE_IP and REATTANZE_WEB_PAGE name strace, ip and the page');
      assertOnlyLoopback(t, tracedGlance(browser, namespace.prefix));
    });
}
