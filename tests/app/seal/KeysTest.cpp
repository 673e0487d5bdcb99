#include <ostream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/keys/Base64Url.h"
#include "app/keys/Jws.h"
#include "app/keys/TrustedKeys.h"
#include "support/Scratch.h"

namespace corvana::app {

/// GoogleTest would print the address, another one in each run, as part of a test's name.
void PrintTo(const KeyKind* kind, std::ostream* out) {
  *out << kind->algorithm;
}

}  // namespace corvana::app

namespace corvana::tests {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

app::SigningKey newKey(const fs::path& file) {
  return *app::SigningKey::create(file);
}

app::UtcTime at(const char* text) {
  return *app::parseUtc(text);
}

TEST(Keys, ANewKeyIsItsOwnersAloneAndReplacesNoFile) {
  const ScratchFolder scratch;
  const auto key = newKey(scratch / "key");
  EXPECT_EQ(fs::status(scratch / "key").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string bytes = bytesOf(scratch / "key");
  EXPECT_FALSE(app::SigningKey::create(scratch / "key"));
  EXPECT_EQ(bytesOf(scratch / "key"), bytes);
  EXPECT_EQ(app::SigningKey::load(scratch / "key")->publicKey().id(), key.publicKey().id());

  fs::permissions(scratch / "key", fs::perms::group_read, fs::perm_options::add);
  const auto open = app::SigningKey::load(scratch / "key");
  ASSERT_FALSE(open);
  EXPECT_NE(open.error().sentence.find("chmod 600"), std::string::npos) << open.error().sentence;
}

/// A pipe as a shell's <(command) names it, with these bytes in it.
class Pipe {
 public:
  explicit Pipe(const std::string& bytes) {
    int ends[2] = {};
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    reader_ = ends[0];
  }
  ~Pipe() { ::close(reader_); }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  fs::path path() const { return "/dev/fd/" + std::to_string(reader_); }

 private:
  int reader_ = -1;
};

TEST(Keys, ComeThroughAPipeAsWell) {
  const ScratchFolder scratch;
  const auto key = newKey(scratch / "key");
  const std::string jwk = key.publicKey().jwk().dump();
  const auto secret = app::SigningKey::load(Pipe(bytesOf(scratch / "key")).path());
  ASSERT_TRUE(secret) << secret.error().sentence;
  EXPECT_EQ(secret->publicKey().id(), key.publicKey().id());
  EXPECT_TRUE(app::TrustedKeys::ofKey(Pipe(jwk).path()));
  EXPECT_TRUE(app::TrustedKeys::ofSet(Pipe(R"({"keys": [)" + jwk + "]}").path()));
}

TEST(Keys, APrivateKeyThatIsNoFileIsSaidToBeThat) {
  const ScratchFolder scratch;
  EXPECT_NE(app::SigningKey::load(scratch / "none").error().sentence.find("videoid key new"),
            std::string::npos);
  EXPECT_NE(app::SigningKey::load(scratch.path()).error().sentence.find("is not a file"),
            std::string::npos);
}

TEST(Keys, ThePublicHalfIsReadInBothFormsAndNamedByItsThumbprint) {
  const ScratchFolder scratch;
  // Of RFC 8037, appendix A.
  writeBytes(scratch / "rfc.json", R"({"kty":"OKP","crv":"Ed25519",
                                      "x":"11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo"})");
  EXPECT_EQ(app::PublicKey::load(scratch / "rfc.json")->id(),
            "kPrK_qmxVWaYVA9wwBF6Iuo3vVzz7TxHCTwXBygrS4k");
  const auto key = newKey(scratch / "key").publicKey();
  writeBytes(scratch / "pem", key.pem());
  writeBytes(scratch / "jwk", key.jwk().dump());
  EXPECT_EQ(app::PublicKey::load(scratch / "pem")->id(), key.id());
  EXPECT_EQ(app::PublicKey::load(scratch / "jwk")->id(), key.id());
}

/// The private key of RFC 7515, appendix A.3, as a PEM file.
constexpr const char* kPublishedP256 =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgjpsQnnGQmL+YBIff\n"
    "H1136cspYG6+0iY7X1fCE9+E9LKhRANCAAR/zc4ncPbEXUGDy+5v20t7WAczNXvp\n"
    "7xO6z248e9FURcfxRM0bvZt+hyzf7bnuufSzaV1uqQskrYpGIyiFiOWt\n"
    "-----END PRIVATE KEY-----\n";

TEST(Keys, ASignatureThatOthersPublishedHolds) {
  // Of RFC 7515, appendix A.3.
  const json jwk{{"kty", "EC"},
                 {"crv", "P-256"},
                 {"x", "f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU"},
                 {"y", "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0"}};
  const std::string bytes =
      "eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxl"
      "LmNvbS9pc19yb290Ijp0cnVlfQ";
  std::string signature = *app::fromBase64Url(
      "DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q");
  const auto key = app::PublicKey::fromJwk(jwk, "RFC 7515");
  ASSERT_TRUE(key) << key.error().sentence;
  EXPECT_TRUE(key->verifies(bytes, signature));
  EXPECT_FALSE(key->verifies(bytes + "0", signature));
  signature.back() ^= 1;
  EXPECT_FALSE(key->verifies(bytes, signature));
  EXPECT_FALSE(key->verifies(bytes, std::string(signature.size(), '\0')));
}

TEST(Keys, WhatIsNoPublicKeyIsNamed) {
  const ScratchFolder scratch;
  newKey(scratch / "private");
  const std::string rsa =
      "-----BEGIN PUBLIC "
      "KEY-----\nMFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBALBc45o2GW6kCQjCTOX3StxTLahUsPzB\n"
      "9YDkDIRcVBMnQNZZhaQfaCvM9XCQK6fqe2MNQHYqrOxQgcTvczkhgTECAwEAAQ==\n-----END PUBLIC "
      "KEY-----\n";
  const std::string x = R"("x":"11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo")";
  const struct {
    std::string content;
    const char* sentence;
  } cases[] = {
      {bytesOf(scratch / "private"), "holds a private key"},
      {rsa, "a key of another kind (RSA)"},
      {"no key", "holds no public key"},
      {"{", "not valid JSON"},
      {R"({"kty":"RSA","n":"AQAB"})", "neither an Ed25519 key"},
      {R"({"kty":"EC","crv":"P-256",)" + x + "}", "y is not 32 bytes"},
      {R"({"kty":"EC","crv":"P-256","y":"11qYAYKxCrfVS_7TyWQHOg7hcvPapiMlrwIaaPcHURo",)" + x + "}",
       "can't be used"},
      {R"({"kty":"OKP","crv":"Ed25519","x":"AA"})", "not 32 bytes"},
      {R"({"kty":"OKP","crv":"Ed25519","d":"AA",)" + x + "}", "holds a private key (d)"}};
  for (const auto& c : cases) {
    writeBytes(scratch / "public", c.content);
    const auto key = app::PublicKey::load(scratch / "public");
    ASSERT_FALSE(key) << c.sentence;
    EXPECT_NE(key.error().sentence.find(c.sentence), std::string::npos) << key.error().sentence;
  }
}

TEST(Keys, ARevokedKeyHoldsOnlyForRecordsThatAThirdPartySawBefore) {
  const ScratchFolder scratch;
  const auto key = newKey(scratch / "key").publicKey();
  const auto before = at("2026-01-01T00:00:00Z");
  const auto valid = at("2026-02-01T00:00:00Z");
  const auto after = at("2026-04-01T00:00:00Z");
  const app::TrustedKey limited{key, at("2026-01-15T00:00:00Z"), at("2026-03-01T00:00:00Z"), {}};
  const app::TrustedKey revoked{key, {}, {}, at("2026-02-15T00:00:00Z")};
  const struct {
    app::TrustedKey key;
    app::RecordTime time;
    bool holds;
  } cases[] = {{{key, {}, {}, {}}, {}, true},
               {limited, {valid, {}}, true},
               {limited, {before, {}}, false},
               {limited, {after, {}}, false},
               {limited, {after, valid}, true},
               {limited, {valid, after}, false},
               {limited, {}, false},
               {revoked, {}, false},
               {revoked, {valid, {}}, false},
               {revoked, {valid, after}, false},
               {revoked, {after, valid}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(!app::whyNotValid(c.key, c.time), c.holds) << &c - cases;
}

TEST(Keys, ASetIsReadWithItsTimesOrRefused) {
  const ScratchFolder scratch;
  json jwk = newKey(scratch / "key").publicKey().jwk();
  jwk["revoked"] = "2026-02-28T10:00:00Z";
  writeBytes(scratch / "keys", json{{"keys", {jwk}}}.dump());
  const auto keys = app::TrustedKeys::ofSet(scratch / "keys");
  ASSERT_TRUE(keys) << keys.error().sentence;
  EXPECT_EQ(keys->find(jwk["kid"])->revoked, at("2026-02-28T10:00:00Z"));
  EXPECT_EQ(keys->find("another"), nullptr);

  json misdated = jwk, misnamed = jwk;
  misdated["validUntil"] = "2026-02-30T10:00:00Z";
  misnamed["kid"] = "kiosk 7";
  for (const json& set : {json{{"keys", {misdated}}}, json{{"keys", {misnamed}}},
                          json{{"keys", {jwk, jwk}}}, json{{"keys", json::array()}}, jwk}) {
    writeBytes(scratch / "keys", set.dump());
    EXPECT_FALSE(app::TrustedKeys::ofSet(scratch / "keys")) << set;
  }
}

/// A seal with this header, signed as it should be or not at all.
std::string sealWith(const json& header, const std::string& payload,
                     const app::SigningKey* key = nullptr) {
  const std::string encoded = app::toBase64Url(header.dump());
  return encoded + ".." +
         (key ? app::toBase64Url(*key->sign(encoded + "." + payload)) : std::string());
}

/// Both kinds of keys: a new one, and the published one.
app::SigningKey keyOf(const app::KeyKind& kind, const fs::path& file) {
  if (&kind == &app::kEd25519) return newKey(file);
  writeBytes(file, kPublishedP256);
  fs::permissions(file, fs::perms::owner_read);
  return *app::SigningKey::load(file);
}

class Jws : public testing::TestWithParam<const app::KeyKind*> {};
INSTANTIATE_TEST_SUITE_P(Keys, Jws, testing::ValuesIn(app::kKeyKinds),
                         [](const auto& kind) { return std::string(kind.param->algorithm); });

TEST_P(Jws, OnlyTheTrustedKeysAlgorithmInItsOneSpellingHolds) {
  const ScratchFolder scratch;
  const auto key = keyOf(*GetParam(), scratch / "key");
  const std::string algorithm = GetParam()->algorithm;
  writeBytes(scratch / "public", key.publicKey().pem());
  const auto trusted = *app::TrustedKeys::ofKey(scratch / "public");
  const std::string payload = "some bytes";
  const std::string good = *app::sealDetached(key, payload);
  ASSERT_TRUE(app::verifyDetached(good, payload, trusted));
  const json header{
      {"alg", algorithm}, {"kid", key.publicKey().id()}, {"b64", false}, {"crit", {"b64"}}};
  const auto with = [&](const json& change) {
    json changed = header;
    changed.update(change);
    return changed;
  };
  const std::string attacks[] = {
      sealWith(with({{"alg", "none"}}), payload),
      sealWith(with({{"alg", "none"}}), payload, &key),
      sealWith(with({{"alg", "HS256"}}), payload, &key),
      sealWith(with({{"alg", algorithm == "ES256" ? "EdDSA" : "ES256"}}), payload, &key),
      sealWith(with({{"jwk", key.publicKey().jwk()}}), payload, &key),
      sealWith(with({{"x5u", "file:///key"}}), payload, &key),
      sealWith(with({{"crit", {"b64", "exp"}}, {"exp", 1}}), payload, &key),
      sealWith(with({{"b64", true}}), payload, &key),
      sealWith({{"alg", algorithm}, {"kid", key.publicKey().id()}}, payload, &key),
      sealWith(with({{"kid", "\x1b[2J"}}), payload, &key),
      sealWith(json::array(), payload, &key),
      *app::sealDetached(newKey(scratch / "other"), payload),
      *app::sealDetached(key, payload + "\n"),
      good + "\n",
      good + "=",
      "",
      ".."};
  for (const std::string& attack : attacks) {
    const auto verified = app::verifyDetached(attack, payload, trusted);
    ASSERT_FALSE(verified) << attack;
    EXPECT_EQ(verified.error().sentence.find('\x1b'), std::string::npos);
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string changed = good;
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(app::verifyDetached(changed, payload, trusted)) << i;
    changed = good;
    changed[i] = static_cast<char>(changed[i] ^ 1);
    EXPECT_FALSE(app::verifyDetached(changed, payload, trusted)) << i;
  }
}

}  // namespace
}  // namespace corvana::tests
