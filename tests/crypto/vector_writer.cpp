// Writes what our code produces, for tests/crypto/vectors/vectors.py to decrypt independently.
// Usage: crypto_vector_writer PYTHON_VECTORS.json OUT.json
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "crypto/attachment.hpp"
#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/payload.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"
#include "data_dir.hpp"

using namespace quorvane::crypto;
using nlohmann::json;

// Exits with 2 for a wrong argument count and 1 when Bob's session does not open.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: crypto_vector_writer PYTHON_VECTORS.json OUT.json\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    const json ref = json::parse(in);
    auto key = [](const json& text) { return *base64_decode_exact<32>(text.get<std::string>()); };

    quorvane::testing::DataDir dir;
    // Bob's secret and Alice's public key come from the Python file, so the holder of Alice's
    // secret can derive the same chains.
    auto bob = open_ratchet_session(dir.path, "u-bob", "u-alice", key(ref["bob"]["secret"]),
                                    ref["alice"]["public"].get<std::string>());
    if (!bob) return 1;
    const std::string conversation = "dm-ours";
    const std::string ad = direct_associated_data(conversation, "u-bob", "u-alice");
    json out = {{"conversation_id", conversation}, {"bob_to_alice", json::array()}};
    // Counts the messages 0, 1, 2 in the order they are encrypted. Each encryption moves the
    // sending chain on, so the list order is part of the vector.
    std::uint32_t n = 0;
    for (const std::string& text : std::vector<std::string>{"from our side", "", encode_payload_padded({.text = "padded ✓"})})
        out["bob_to_alice"].push_back({{"n", n++}, {"plaintext", text}, {"wire", *bob->encrypt(text, ad)}});

    // Random on every run, so the output differs each time and has to carry the key along.
    const Key32 group_key = random_array<32>();
    json group = {{"conversation_id", "grp-ours"}, {"key", base64_encode(group_key)}, {"messages", json::array()}};
    // Two epochs under one group key, the second with an empty text.
    for (auto [epoch, text] : {std::pair<std::uint32_t, std::string>{1, "group text"}, {42, ""}})
        group["messages"].push_back(
            {{"plaintext", text}, {"wire", *encrypt_group_message(group_key, epoch, "grp-ours", text)}});
    out["group"] = group;

    // Sealed to Bob's public key; the plain group key goes beside it for comparison after opening.
    auto sealed = seal_group_key_for_member(ref["bob"]["public"].get<std::string>(), group_key);
    out["package_for_bob"] = {
        {"ephPublicKey", sealed->eph_public_key}, {"sealedKey", sealed->sealed_key}, {"group_key", base64_encode(group_key)}};

    const Bytes file = random_bytes(1000);
    auto att = encrypt_attachment(file);
    out["attachment"] = {
        {"key", att.key}, {"nonce", att.nonce}, {"ciphertext", base64_encode(att.ciphertext)}, {"file", base64_encode(file)}};

    out["padded_payloads"] = json::array();
    // These are padded but not encrypted. The lengths run from no text to 9000 characters, each
    // with an attachment key so that more than the text is encoded.
    for (std::size_t len : {0, 3, 40, 100, 5000, 9000})
        out["padded_payloads"].push_back(encode_payload_padded({.text = std::string(len, 'x'), .att_key = "k"}));

    std::ofstream(argv[2]) << out.dump(1);
    return 0;
}
