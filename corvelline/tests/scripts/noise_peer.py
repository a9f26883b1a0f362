#!/usr/bin/python3
"""An independent Noise peer for the transport's interoperability tests, built on dissononce.

Listens on 127.0.0.1 (port printed as "PORT n"), runs one handshake in the given role, prints
"HS <handshake hash> <remote static or ->" and then answers the session's messages:
Text t -> Text "echo:" + t; Ping d -> Pong d; Rekey -> rekey both directions;
Binary "rekey-me" -> send Rekey, rekey, send Text "after-rekey";
Binary "ping-me" -> send Ping "xyz", then on its Pong send Text "pong:" + data; Binary "bye" -> exit.
"""
import argparse
import hashlib
import socket
import struct
import sys

from dissononce.cipher.chachapoly import ChaChaPolyCipher
from dissononce.dh.x25519.x25519 import X25519DH
from dissononce.hash.blake2s import Blake2sHash
from dissononce.processing.handshakepatterns.interactive.NN import NNHandshakePattern
from dissononce.processing.handshakepatterns.interactive.XX import XXHandshakePattern
from dissononce.processing.impl.cipherstate import CipherState
from dissononce.processing.impl.handshakestate import HandshakeState
from dissononce.processing.impl.symmetricstate import SymmetricState
from dissononce.processing.modifiers.psk import PSKPatternModifier


def read_exact(conn, n):
    out = b""
    while len(out) < n:
        chunk = conn.recv(n - len(out))
        if not chunk:
            raise EOFError
        out += chunk
    return out


def read_frame(conn):
    (n,) = struct.unpack(">I", read_exact(conn, 4))
    return read_exact(conn, n)


def write_frame(conn, body):
    conn.sendall(struct.pack(">I", len(body)) + body)


class Peer:
    def __init__(self, conn, send, recv):
        self.conn, self.send_cs, self.recv_cs = conn, send, recv
        self.msg_id = 1
        self.parts = {}

    def send(self, message):
        header = struct.pack(">BBIIII", 0xF1, 1, self.msg_id, 0, 1, len(message))
        self.msg_id += 1
        write_frame(self.conn, self.send_cs.encrypt_with_ad(b"", header + message))

    def recv(self):
        while True:
            plain = self.recv_cs.decrypt_with_ad(b"", read_frame(self.conn))
            if plain[0] != 0xF1:
                return plain
            _, _, msg_id, index, count, total = struct.unpack(">BBIIII", plain[:18])
            slots = self.parts.setdefault(msg_id, {})
            slots[index] = plain[18:]
            if len(slots) == count:
                del self.parts[msg_id]
                return b"".join(slots[i] for i in range(count))

    def rekey(self):
        # dissononce's ChaChaPoly leaves REKEY unimplemented: the framework's default
        # REKEY(k) = ENCRYPT(k, 2^64-1, "", 32 zero bytes)[:32] over its own cipher, keeping the nonce.
        for cs in (self.send_cs, self.recv_cs):
            nonce = cs._nonce
            cs.initialize_key(cs.cipher.encrypt(cs._key, 2**64 - 1, b"", bytes(32))[:32])
            cs.set_nonce(nonce)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--role", choices=["initiator", "responder"], required=True)
    p.add_argument("--pattern", choices=["XXpsk3", "NNpsk0"], required=True)
    p.add_argument("--psk", required=True)
    args = p.parse_args()

    dh = X25519DH()
    if args.pattern == "XXpsk3":
        pattern = PSKPatternModifier(3).modify(XXHandshakePattern())
        static = dh.generate_keypair()
    else:
        pattern = PSKPatternModifier(0).modify(NNHandshakePattern())
        static = None
    initiator = args.role == "initiator"
    hs = HandshakeState(SymmetricState(CipherState(ChaChaPolyCipher()), Blake2sHash()), dh)
    hs.initialize(pattern, initiator, b"", s=static, psks=[bytes.fromhex(args.psk)])

    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("PORT %d" % server.getsockname()[1], flush=True)
    if static is not None:
        print("STATIC %s" % static.public.data.hex(), flush=True)
    conn, _ = server.accept()

    writing = initiator
    result = None
    while result is None:
        if writing:
            buf = bytearray()
            result = hs.write_message(b"", buf)
            write_frame(conn, bytes(buf))
        else:
            buf = bytearray()
            result = hs.read_message(read_frame(conn), buf)
        writing = not writing
    first, second = result
    send, recv = (first, second) if initiator else (second, first)
    rs = hs.rs.data.hex() if hs.rs is not None else "-"
    print("HS %s %s" % (hs.symmetricstate.get_handshake_hash().hex(), rs), flush=True)

    peer = Peer(conn, send, recv)
    while True:
        try:
            m = peer.recv()
        except EOFError:
            return
        kind, body = m[0], m[1:]
        if kind == 0x01:
            peer.send(b"\x01echo:" + body)
        elif kind == 0x30:
            peer.send(b"\x31" + body)
        elif kind == 0x32:
            peer.rekey()
        elif kind == 0x02 and body == b"rekey-me":
            peer.send(b"\x32")
            peer.rekey()
            peer.send(b"\x01after-rekey")
        elif kind == 0x02 and body == b"ping-me":
            peer.send(b"\x30xyz")
            answer = peer.recv()
            peer.send(b"\x01pong:" + answer[1:] if answer[0] == 0x31 else b"\x01unexpected")
        elif kind == 0x02 and body.startswith(b"digest:"):
            peer.send(b"\x01digest:" + hashlib.sha256(body[7:]).hexdigest().encode())
        elif kind == 0x02 and body == b"bye":
            return


if __name__ == "__main__":
    sys.exit(main())
