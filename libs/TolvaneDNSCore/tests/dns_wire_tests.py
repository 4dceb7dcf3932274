#!/usr/bin/env python3
"""What a hostile or unusual client finds on the wire: the built TolvaneDNS program and raw datagrams.

Usage: dns_wire_tests.py PATH-TO-TolvaneDNS [unittest arguments]
"""
import json
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

BINARY = None


def free_port():
    """A UDP port free on every local address, below the kernel's ephemeral range: the client sockets of tests
    running alongside (dig, forwarders) cannot take it before the server binds it."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        low = 32768
    for _ in range(1000):
        port = random.randrange(max(1024, low // 2), max(2048, low))
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            try:
                s.bind(("0.0.0.0", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free test port")


def wire(name):
    out = b""
    for label in name.split("."):
        if label:
            out += bytes([len(label)]) + label.encode()
    return out + b"\0"


def query(name, qtype=1, qid=0x1234, flags=0x0100, qdcount=None, extra=b""):
    question = wire(name) + struct.pack(">HH", qtype, 1)
    count = 1 if qdcount is None else qdcount
    return struct.pack(">HHHHHH", qid, flags, count, 0, 0, 0) + question + extra


class Reader:
    """A strict reader of a whole message; raises ValueError on anything malformed."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("message cut short")
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def name(self, at=None):
        cursor = self.at if at is None else at
        labels, jumped, hops, end = [], False, 0, None
        while True:
            if cursor >= len(self.data):
                raise ValueError("name runs off the end")
            length = self.data[cursor]
            if length >= 0xC0:
                hops += 1
                if hops > 64 or cursor + 1 >= len(self.data):
                    raise ValueError("bad pointer")
                target = (length & 0x3F) << 8 | self.data[cursor + 1]
                if target >= cursor:
                    raise ValueError("forward pointer")
                if not jumped:
                    end = cursor + 2
                jumped, cursor = True, target
                continue
            if length > 63:
                raise ValueError("reserved label type")
            if length == 0:
                if not jumped:
                    end = cursor + 1
                break
            labels.append(self.data[cursor + 1:cursor + 1 + length].decode("latin-1"))
            cursor += 1 + length
        if at is None:
            self.at = end
        return ".".join(labels).lower() + "."

    def record(self):
        owner = self.name()
        rtype, rclass, ttl, length = struct.unpack(">HHIH", self.take(10))
        start = self.at
        rdata = self.take(length)
        if rtype == 1:
            value = socket.inet_ntop(socket.AF_INET, rdata)
        elif rtype == 28:
            value = socket.inet_ntop(socket.AF_INET6, rdata)
        elif rtype in (2, 5, 12):
            saved, self.at = self.at, start
            value = self.name()
            if self.at != start + length:
                raise ValueError("name data has trailing bytes")
            self.at = saved
        else:
            value = rdata
        return {"owner": owner, "type": rtype, "class": rclass, "ttl": ttl, "value": value}


def parse(data):
    r = Reader(data)
    qid, flags, qd, an, ns, ar = struct.unpack(">HHHHHH", r.take(12))
    questions = []
    for _ in range(qd):
        questions.append((r.name(),) + struct.unpack(">HH", r.take(4)))
    sections = [[r.record() for _ in range(count)] for count in (an, ns, ar)]
    if r.at != len(data):
        raise ValueError("bytes after the last record")
    return {"id": qid, "flags": flags, "rcode": flags & 0x0F, "questions": questions,
            "answers": sections[0], "authority": sections[1], "additional": sections[2], "size": len(data)}


def exchange(port, message, address="127.0.0.1", timeout=3.0):
    """Sends one datagram from an unconnected socket; gives the reply and the address it came from."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(timeout)
        s.sendto(message, (address, port))
        data, source = s.recvfrom(65535)
        return data, source


def record(kind, name, value):
    return {"id": str(uuid.uuid4()).upper(), "type": kind, "name": name, "value": value, "note": ""}


class Service:
    """The built program serving one configuration until the block ends."""

    def __init__(self, records, address="127.0.0.1", ttl=300, forwarders=()):
        self.port = free_port()
        self.dir = tempfile.mkdtemp(prefix="tolvane-dns-wire-")
        config = {"listenAddress": address, "listenPort": self.port, "domain": "example.lan", "ttl": ttl,
                  "forwarders": list(forwarders), "records": records}
        self.path = os.path.join(self.dir, "config.json")
        with open(self.path, "w") as f:
            json.dump(config, f)
        self.stderr = open(os.path.join(self.dir, "stderr"), "w+")

    def __enter__(self):
        self.process = subprocess.Popen([BINARY, self.path], stderr=self.stderr, stdout=subprocess.DEVNULL)
        for _ in range(300):
            self.stderr.seek(0)
            if "listening" in self.stderr.read():
                return self
            if self.process.poll() is not None:
                break
            time.sleep(0.01)
        self.stderr.seek(0)
        raise RuntimeError("TolvaneDNS did not start: " + self.stderr.read())

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


ZONE = [record("A", "www", "10.0.0.7")]


class MalformedQueries(unittest.TestCase):
    def assert_bare_formerr(self, message, reply, qid):
        parsed = parse(reply)
        self.assertEqual(parsed["rcode"], 1)
        self.assertEqual(parsed["id"], qid)
        self.assertTrue(parsed["flags"] & 0x8000)
        self.assertEqual(len(reply), 12, "the header alone, counts all zero")

    def test_compressed_questions_and_a_broken_one_are_not_amplified(self):
        # 15 questions, each one label and a pointer to the long first name, then one cut short.
        first = wire("a" * 60 + ".example.lan") + struct.pack(">HH", 1, 1)
        rest = (b"\x01x\xc0\x0c" + struct.pack(">HH", 1, 1)) * 14
        message = struct.pack(">HHHHHH", 0x5151, 0x0100, 16, 0, 0, 0) + first + rest
        message += b"\x3f" * (353 - len(message)) + b"\x3fyy"
        self.assertEqual(len(message), 356)
        with Service(ZONE) as service:
            reply, _ = exchange(service.port, message)
            self.assert_bare_formerr(message, reply, 0x5151)

    def test_question_count_other_than_one(self):
        with Service(ZONE) as service:
            for count, message in [
                (2, query("www.example.lan", qdcount=2, extra=wire("www.example.lan") + b"\0\1\0\1")),
                (0, struct.pack(">HHHHHH", 0x0202, 0x0100, 0, 0, 0, 0)),
            ]:
                with self.subTest(qdcount=count):
                    reply, _ = exchange(service.port, message)
                    self.assert_bare_formerr(message, reply, struct.unpack(">H", message[:2])[0])
            # An unreadable header gets nothing at all; the server then still answers.
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.settimeout(0.5)
                s.sendto(b"\x01\x02\x03", ("127.0.0.1", service.port))
                with self.assertRaises(socket.timeout):
                    s.recvfrom(4096)
            reply, _ = exchange(service.port, query("www.example.lan"))
            self.assertEqual(parse(reply)["answers"][0]["value"], "10.0.0.7")


class Records(unittest.TestCase):
    def test_identical_records_are_served_once(self):
        records = [record("A", "www", "10.0.0.7"), record("A", "WWW", " 10.0.0.7 "), record("A", "www", "10.0.0.8"),
                   record("AAAA", "www", "2001:db8::7"), record("AAAA", "www", "2001:DB8:0:0::7")]
        with Service(records) as service:
            reply, _ = exchange(service.port, query("www.example.lan", 1))
            self.assertEqual([a["value"] for a in parse(reply)["answers"]], ["10.0.0.7", "10.0.0.8"])
            reply, _ = exchange(service.port, query("www.example.lan", 28))
            self.assertEqual([a["value"] for a in parse(reply)["answers"]], ["2001:db8::7"])

    def test_ttl_is_capped_at_2_31_minus_1(self):
        for configured, sent in [(4294967295, 2147483647), (2147483648, 2147483647), (2147483647, 2147483647)]:
            with self.subTest(ttl=configured), Service(ZONE, ttl=configured) as service:
                reply = parse(exchange(service.port, query("www.example.lan"))[0])
                self.assertEqual(reply["answers"][0]["ttl"], sent)
                denial = parse(exchange(service.port, query("nothing.example.lan"))[0])
                self.assertEqual(denial["authority"][0]["ttl"], sent)


def refusing_address():
    """A loopback address with nothing on port 53, so a query there is refused by the kernel at once."""
    for last in range(97, 120):
        address = f"127.0.0.{last}"
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect((address, 53))
            s.settimeout(0.3)
            s.send(query("probe.invalid"))
            try:
                s.recv(4096)
            except ConnectionRefusedError:
                return address
            except socket.timeout:
                continue
    return None


class Forwarding(unittest.TestCase):
    def test_outside_the_zone_without_rd_is_refused(self):
        forwarder = refusing_address()
        if forwarder is None:
            self.skipTest("no loopback address without a DNS server")
        with Service(ZONE, forwarders=[forwarder]) as service:
            reply = parse(exchange(service.port, query("www.other.org", flags=0x0000))[0])
            self.assertEqual(reply["rcode"], 5)
            self.assertEqual(reply["questions"], [("www.other.org.", 1, 1)])
            self.assertFalse(reply["flags"] & 0x0100)
            # Asked with RD, the same query is relayed (and fails there); a name of the zone is answered either way.
            self.assertEqual(parse(exchange(service.port, query("www.other.org"))[0])["rcode"], 2)
            self.assertEqual(parse(exchange(service.port, query("www.example.lan", flags=0x0000))[0])["rcode"], 0)

    def test_a_refusing_forwarder_is_answered_at_once(self):
        forwarder = refusing_address()
        if forwarder is None:
            self.skipTest("no loopback address without a DNS server")
        with Service(ZONE, forwarders=[forwarder, forwarder]) as service:
            started = time.monotonic()
            reply = parse(exchange(service.port, query("www.other.org"))[0])
            elapsed = time.monotonic() - started
            self.assertEqual(reply["rcode"], 2)
            # Two silent forwarders would take 2.4 seconds.
            self.assertLess(elapsed, 1.0)


class Addresses(unittest.TestCase):
    def test_reply_leaves_from_the_address_asked(self):
        with Service(ZONE, address="0.0.0.0") as service:
            for address in ("127.0.0.1", "127.0.0.2", "127.0.0.42"):
                with self.subTest(address=address):
                    data, source = exchange(service.port, query("www.example.lan"), address=address)
                    self.assertEqual(source, (address, service.port))
                    self.assertEqual(parse(data)["answers"][0]["value"], "10.0.0.7")


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
