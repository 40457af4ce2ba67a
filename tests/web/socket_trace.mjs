// The inet and inet6 addresses in a trace of
//   strace -f -qq -yy -e trace=connect,sendto,sendmsg,sendmmsg
// : every address connected to and every address sent to, whether named in
// the call or the peer of an already connected socket, which -yy prints
// after the descriptor with the socket's protocol.

const kCalls = /^\s*(\d+)\s+(connect|sendto|sendmsg|sendmmsg)\((\d+)(?:<([A-Za-z0-9-]+):\[(.*?)\]>)?/;
const kIPv4 = /sa_family=AF_INET, sin_port=htons\((\d+)\), sin_addr=inet_addr\("([^"]+)"\)/g;
const kIPv6 = /sa_family=AF_INET6, sin6_port=htons\((\d+)\), sin6_flowinfo=htonl\(\d+\), inet_pton\(AF_INET6, "([^"]+)"/g;
const kFamilies = /sa_family=AF_INET6?\b/g;
const kInetSocket = /^(TCP|UDP|UDPLITE|SCTP|RAW|DCCP|MPTCP)(v6)?$/;
// The peer of a connected socket: "[::1]:3->[::1]:5" or "1.2.3.4:3->5.6.7.8:9".
const kPeer = /->\[?([0-9A-Fa-f.:]+?)\]?:(\d+)$/;

// Resolves the text of a trace to {contacts, unread}: contacts are
// {pid, call, udp, address, port, line}, `udp` when the socket is a datagram
// one (whose connect sends nothing); unread are the lines that name an
// inet socket or address in a form this does not read, so that a change in
// strace's output shows as a failure rather than as silence.
export function contactsOf(text) {
  const contacts = [];
  const unread = [];
  for (const line of text.split('\n')) {
    const call = line.match(kCalls);
    if (!call) continue;
    const [, pid, name, , protocol, about] = call;
    const udp = /^UDP/.test(protocol ?? '');
    const inetSocket = kInetSocket.test(protocol ?? '');
    const named = [...line.matchAll(kIPv4), ...line.matchAll(kIPv6)]
      .map((match) => ({ address: match[2], port: Number(match[1]) }));
    const families = (line.match(kFamilies) ?? []).length;
    if (named.length !== families) {
      unread.push(line);
      continue;
    }
    const found = [...named];
    if (name !== 'connect' && inetSocket) {
      const peer = (about ?? '').match(kPeer);
      if (peer) found.push({ address: peer[1], port: Number(peer[2]) });
      else if (named.length === 0) unread.push(line);
    }
    for (const { address, port } of found) {
      contacts.push({ pid: Number(pid), call: name, udp, address, port, line });
    }
  }
  return { contacts, unread };
}

// 127.0.0.0/8 and ::1, with IPv4's loopback also as an IPv4-mapped address.
export function isLoopback(address) {
  const v4 = address.toLowerCase().replace(/^::ffff:(?=\d+\.\d+\.\d+\.\d+$)/, '');
  return /^127\.\d+\.\d+\.\d+$/.test(v4) || v4 === '::1';
}
