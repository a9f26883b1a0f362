#!/usr/bin/python3
"""Independent reference for the client's encryption formats, on Python's cryptography package.

  vectors.py generate OUT.json   writes the fixed vectors (deterministic: same file every run)
  vectors.py check OURS.json     decrypts what the client produced; exit 1 on any mismatch

The labels and formats below are written out again here on purpose, so that a change on either
side shows up as a failing test.
"""
import base64
import hashlib
import json
import struct
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

LABELS = {
    "ratchet_root": "quorvane-root-3",
    "ratchet_chain0": "quorvane-chain0-3",
    "ratchet_chain1": "quorvane-chain1-3",
    "ratchet_step": "quorvane-step",
    "direct_associated_data": "quorvane-dm-3",
    "group_wrap": "quorvane-group-wrap-1",
    "group_message": "quorvane-group-msg-1",
    "group_associated_data": "quorvane-group-1",
}

ALICE = {"user_id": "u-alice", "secret": bytes(range(1, 33))}
BOB = {"user_id": "u-bob", "secret": bytes(range(101, 133))}
CONVERSATION = "dm-1"
GROUP_CONVERSATION = "grp-7"


def b64(data):
    return base64.b64encode(data).decode()


def unb64(text):
    return base64.b64decode(text, validate=True)


def hkdf(ikm, info, length):
    return HKDF(algorithm=hashes.SHA256(), length=length, salt=None, info=info.encode()).derive(ikm)


def public_of(secret):
    return X25519PrivateKey.from_private_bytes(secret).public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)


def x25519(secret, public):
    return X25519PrivateKey.from_private_bytes(secret).exchange(X25519PublicKey.from_public_bytes(public))


def chains(my_secret, peer_public):
    root = hkdf(x25519(my_secret, peer_public), LABELS["ratchet_root"], 32)
    return root, hkdf(root, LABELS["ratchet_chain0"], 32), hkdf(root, LABELS["ratchet_chain1"], 32)


def step(chain_key):
    out = hkdf(chain_key, LABELS["ratchet_step"], 64)
    return out[:32], out[32:]


def chain_message_key(chain_key, n):
    for _ in range(n):
        chain_key, _ = step(chain_key)
    return step(chain_key)[1]


def direct_ad(conversation, a, b):
    lo, hi = sorted([a.encode(), b.encode()])
    return LABELS["direct_associated_data"].encode() + b"|" + conversation.encode() + b"|" + lo + b"|" + hi


def vkr3(chain_id, n, nonce, message_key, plaintext, ad):
    sealed = AESGCM(message_key).encrypt(nonce, plaintext.encode(), ad)
    return b64(b"VKR3" + bytes([chain_id]) + struct.pack("<I", n) + nonce + sealed)


def open_vkr3(text, chain_key, ad):
    raw = unb64(text)
    assert raw[:4] == b"VKR3", "tag"
    n = struct.unpack("<I", raw[5:9])[0]
    return raw[4], n, AESGCM(chain_message_key(chain_key, n)).decrypt(raw[9:21], raw[21:], ad).decode()


def group_message_key(group_key, epoch):
    return hkdf(group_key + struct.pack("<I", epoch), LABELS["group_message"], 32)


def group_ad(conversation, epoch):
    return (LABELS["group_associated_data"] + "|" + conversation + "|" + str(epoch)).encode()


def vgk1(group_key, epoch, conversation, nonce, plaintext):
    sealed = AESGCM(group_message_key(group_key, epoch)).encrypt(nonce, plaintext.encode(), group_ad(conversation, epoch))
    return b64(b"VGK1" + struct.pack("<I", epoch) + nonce + sealed)


def open_vgk1(text, group_key, conversation):
    raw = unb64(text)
    assert raw[:4] == b"VGK1", "tag"
    epoch = struct.unpack("<I", raw[4:8])[0]
    return AESGCM(group_message_key(group_key, epoch)).decrypt(raw[8:20], raw[20:], group_ad(conversation, epoch)).decode()


def seal(member_public, eph_secret, nonce, group_key):
    wrap = hkdf(x25519(eph_secret, member_public), LABELS["group_wrap"], 32)
    return b64(public_of(eph_secret)), b64(nonce + AESGCM(wrap).encrypt(nonce, group_key, None))


def open_package(my_secret, eph_public_b64, sealed_b64):
    sealed = unb64(sealed_b64)
    wrap = hkdf(x25519(my_secret, unb64(eph_public_b64)), LABELS["group_wrap"], 32)
    return AESGCM(wrap).decrypt(sealed[:12], sealed[12:], None)


def rfc_vectors():
    h = lambda s: bytes.fromhex(s.replace(" ", ""))
    hkdf_a3 = {
        "ikm": "0b" * 22, "info": "", "length": 42,
        "okm": "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8",
    }
    got = HKDF(algorithm=hashes.SHA256(), length=42, salt=None, info=b"").derive(h(hkdf_a3["ikm"]))
    assert got == h(hkdf_a3["okm"]), "RFC 5869 A.3"
    x = {
        "alice_secret": "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
        "alice_public": "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
        "bob_secret": "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
        "bob_public": "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
        "shared": "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742",
    }
    assert public_of(h(x["alice_secret"])) == h(x["alice_public"]), "RFC 7748 6.1 alice"
    assert public_of(h(x["bob_secret"])) == h(x["bob_public"]), "RFC 7748 6.1 bob"
    assert x25519(h(x["alice_secret"]), h(x["bob_public"])) == h(x["shared"]), "RFC 7748 6.1 shared"
    gcm = {  # AES-256-GCM, McGrew and Viega test case 16 (96-bit IV, with associated data)
        "key": "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
        "nonce": "cafebabefacedbaddecaf888",
        "plaintext": "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
        "aad": "feedfacedeadbeeffeedfacedeadbeefabaddad2",
        "ciphertext": "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
        "tag": "76fc6ece0f4e1768cddf8853bb2d551b",
    }
    got = AESGCM(h(gcm["key"])).encrypt(h(gcm["nonce"]), h(gcm["plaintext"]), h(gcm["aad"]))
    assert got == h(gcm["ciphertext"] + gcm["tag"]), "AES-GCM test case 16"
    return {"hkdf_rfc5869_a3": hkdf_a3, "x25519_rfc7748": x, "aes256gcm_case16": gcm}


def generate(path):
    alice_pub, bob_pub = public_of(ALICE["secret"]), public_of(BOB["secret"])
    root, chain0, chain1 = chains(ALICE["secret"], bob_pub)
    assert chains(BOB["secret"], alice_pub) == (root, chain0, chain1)
    ad = direct_ad(CONVERSATION, ALICE["user_id"], BOB["user_id"])
    # u-alice sorts before u-bob, so Alice sends on chain 0.
    messages = []
    for n, text in enumerate(["hello bob", '{"text":"payload ü"}', ""]):
        nonce = bytes([n + 1] * 12)
        messages.append({"n": n, "plaintext": text, "wire": vkr3(0, n, nonce, chain_message_key(chain0, n), text, ad)})
    step0_chain, step0_message = step(chain0)

    group_key = bytes(range(200, 232))
    group = [
        {"epoch": epoch, "plaintext": text, "wire": vgk1(group_key, epoch, GROUP_CONVERSATION, bytes([9] * 12), text)}
        for epoch, text in [(1, '{"text":"hi group"}'), (7, "")]
    ]
    eph_secret = bytes(range(50, 82))
    eph_public, sealed_key = seal(bob_pub, eph_secret, bytes([3] * 12), group_key)

    att_key, att_nonce = bytes(range(150, 182)), bytes([4] * 12)
    att_file = bytes(range(256)) * 3
    doc = {
        "labels": LABELS,
        "alice": {"user_id": ALICE["user_id"], "secret": b64(ALICE["secret"]), "public": b64(alice_pub)},
        "bob": {"user_id": BOB["user_id"], "secret": b64(BOB["secret"]), "public": b64(bob_pub)},
        "ratchet": {
            "root": b64(root), "chain0": b64(chain0), "chain1": b64(chain1),
            "step0_next_chain": b64(step0_chain), "step0_message_key": b64(step0_message),
            "conversation_id": CONVERSATION, "associated_data": ad.decode(), "alice_to_bob": messages,
        },
        "group": {
            "conversation_id": GROUP_CONVERSATION, "key": b64(group_key), "messages": group,
            "message_key_epoch1": b64(group_message_key(group_key, 1)),
            "package_for_bob": {"ephPublicKey": eph_public, "sealedKey": sealed_key},
        },
        "attachment": {"key": b64(att_key), "nonce": b64(att_nonce), "file": b64(att_file),
                       "ciphertext": b64(AESGCM(att_key).encrypt(att_nonce, att_file, None))},
        "rfc": rfc_vectors(),
    }
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def check(path, vectors_path):
    ours = json.load(open(path))
    ref = json.load(open(vectors_path))
    alice_secret, bob_pub = unb64(ref["alice"]["secret"]), unb64(ref["bob"]["public"])
    _, chain0, chain1 = chains(alice_secret, bob_pub)
    ad = direct_ad(ours["conversation_id"], ref["alice"]["user_id"], ref["bob"]["user_id"])
    for m in ours["bob_to_alice"]:  # Bob sends on chain 1
        chain_id, n, text = open_vkr3(m["wire"], chain1, ad)
        assert chain_id == 1 and n == m["n"] and text == m["plaintext"], f"VKR3 {m}"
    group_key = unb64(ours["group"]["key"])
    for m in ours["group"]["messages"]:
        assert open_vgk1(m["wire"], group_key, ours["group"]["conversation_id"]) == m["plaintext"], f"VGK1 {m}"
    p = ours["package_for_bob"]
    assert open_package(unb64(ref["bob"]["secret"]), p["ephPublicKey"], p["sealedKey"]) == unb64(p["group_key"]), "package"
    a = ours["attachment"]
    assert AESGCM(unb64(a["key"])).decrypt(unb64(a["nonce"]), unb64(a["ciphertext"]), None) == unb64(a["file"]), "attachment"
    for text in ours["padded_payloads"]:
        doc = json.loads(text)
        assert len(text.encode()) in (64, 128, 256, 512, 1024, 2048, 4096, 8192) or len(text.encode()) % 4096 == 0
        assert doc["v"] == 2 and "text" in doc, "padded payload"
    print("python accepted", len(ours["bob_to_alice"]), "VKR3,", len(ours["group"]["messages"]), "VGK1, package, attachment")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "generate":
        generate(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
