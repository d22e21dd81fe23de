// Proposals and proposal lists in strongSwan's text forms.
#include <gtest/gtest.h>

#include "setup_LinuxConf_IPSec.h"

namespace gw {
namespace {

// The first cipher, integrity or PRF and group keyword each fill their field. A further cipher
// only raises FExtra, and a word that matches nothing raises FUnknown. In the first case aes256 is
// kept, aes128 counts as extra, modp2048 becomes group 14 and foo is the one unknown word.
TEST(IPsecProposal, FromTextReadsEveryKeywordForm) {
  struct Case {
    const char* text;
    TIPsecEncryption enc;
    TIPsecAuthentication auth;
    int group, extra, unknown;
  } cases[] = {
      {"aes256-aes128-sha256-modp2048-foo", ipse_AES256, ipsa_SHA2_256, 14, 1, 1},
      {"aes-sha2_384-ecp384", ipse_AES128, ipsa_SHA2_384, 20, 0, 0},
      {"blowfish-md5-modp768", ipse_Blowfish128, ipsa_MD5, 1, 0, 0},
      {"aes128gcm16-prfsha256-x25519", ipse_AES128GCM128, ipsa_SHA2_256, 31, 0, 0},
      {"aes256gcm8-prfaesxcbc-curve25519", ipse_AES256GCM64, ipsa_AES_XCBC, 31, 0, 0},
      {"aes192gcm12 sha512 ecp512bp", ipse_AES192GCM96, ipsa_SHA2_512, 30, 0, 0},
      {"3des-des-sha1", ipse_3DES, ipsa_SHA1, 0, 1, 0},  // "des" is always a cipher
      {"AES256-SHA256", ipse_none, ipsa_none, 0, 0, 2},  // keywords are case-sensitive
      {"", ipse_none, ipsa_none, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TIPSecSSProposal p;
    p.forESP = true;
    // Both counters start at a wrong value, so a FromText that added to them instead of starting
    // from zero would fail even on the empty text.
    p.FExtra = p.FUnknown = 9;
    p.FromText(c.text);
    EXPECT_EQ(p.Encryption, c.enc) << c.text;
    EXPECT_EQ(p.Authentication, c.auth) << c.text;
    EXPECT_EQ(p.DHGroup, c.group) << c.text;
    EXPECT_EQ(p.FExtra, c.extra) << c.text;
    EXPECT_EQ(p.FUnknown, c.unknown) << c.text;
    // The text does not tell IKE from ESP, so parsing has to leave the caller's forESP alone.
    EXPECT_TRUE(p.forESP) << c.text;
  }
}

// The last field of each proposal is forESP. With a GCM cipher it decides the middle part: ESP
// writes no integrity, as the cipher already authenticates, while IKE still needs a PRF and gets
// prfsha256.
TEST(IPsecProposal, ToTextWritesIntegrityOrPrfAndLeavesOutWhatHasNoKeyword) {
  struct Case {
    TIPSecSSProposal p;
    const char* text;
  } cases[] = {
      {{ipse_AES256GCM128, ipsa_SHA2_256, 19, true}, "aes256gcm128-ecp256"},
      {{ipse_AES256GCM128, ipsa_SHA2_256, 19, false}, "aes256gcm128-prfsha256-ecp256"},
      {{ipse_AES256, ipsa_SHA2_256, 14, true}, "aes256-sha256-modp2048"},
      {{ipse_AES128, ipsa_SHA2_256_96b, 2, true}, "aes128-sha256-modp1024"},
      {{ipse_Blowfish, ipsa_AES_XCBC, 31, false}, "blowfish128-aesxcbc-curve25519"},
      {{ipse_AES128GCM64, ipsa_DES, 5, false}, "aes128gcm64-modp1536"},  // DES has no PRF
      {{ipse_AES192, ipsa_none, 16, false}, "aes192-modp4096"},
      {{ipse_AES256, ipsa_SHA1, 0, true}, "aes256-sha1"},       // no group: no trailing "-"
      {{ipse_AES256, ipsa_SHA1, 3, true}, "aes256-sha1"},       // a group without keyword
      {{ipse_none, ipsa_none, 0, false}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.p.ToText(), c.text);
    TIPSecSSProposal back;
    // Set before reading, because ToText depends on it: without it the IKE text
    // aes256gcm128-prfsha256-ecp256 would not come back whole.
    back.forESP = c.p.forESP;
    back.FromText(c.p.ToText());
    // Texts are compared, not fields, since writing can lose detail: ipsa_SHA2_256_96b and
    // ipsa_SHA2_256 share the keyword sha256.
    EXPECT_EQ(back.ToText(), c.text) << "reading the text back";
  }
}

// The first proposal goes to FfirstP and the rest, joined by commas, to additionalP; blanks
// separate like commas and empty entries are dropped. Stroke has the defaults on unless the text
// ends in "!", vici only when the word default is listed.
TEST(IPsecProposalList, TextInEachSetupSyntax) {
  struct Case {
    const char* setup;
    const char* text;
    const char* first;
    const char* additional;
    bool defaults;
    const char* written;
  } cases[] = {
      {"stroke", "aes256-sha256-modp2048,aes128-sha1-modp1024!", "aes256-sha256-modp2048", "aes128-sha1-modp1024",
       false, "aes256-sha256-modp2048,aes128-sha1-modp1024!"},
      {"stroke", "aes128-sha1-modp1024", "aes128-sha1-modp1024", "", true, "aes128-sha1-modp1024"},
      {"vici", "aes256-sha256-modp2048, aes128-sha1-modp1024,default", "aes256-sha256-modp2048",
       "aes128-sha1-modp1024", true, "aes256-sha256-modp2048,aes128-sha1-modp1024,default"},
      {"vici", "aes128-sha1-modp1024 3des-md5-modp1024", "aes128-sha1-modp1024", "3des-md5-modp1024", false,
       "aes128-sha1-modp1024,3des-md5-modp1024"},
      {"racoon", " , aes128-sha1,,", "aes128-sha1", "", false, "aes128-sha1"},
  };
  for (const auto& c : cases) {
    TIPSecSSProposalList l;
    // The syntax must be chosen before the text is set: a lone aes128-sha1-modp1024 turns defaultP
    // on under stroke but not under vici.
    l.t = c.setup;
    l.SetText(c.text);
    EXPECT_EQ(l.FfirstP, c.first) << c.text;
    EXPECT_EQ(l.additionalP, c.additional) << c.text;
    EXPECT_EQ(l.defaultP, c.defaults) << c.text;
    EXPECT_EQ(l.GetText(), c.written) << c.text;
  }
}

TEST(IPsecProposalList, StrokeTextReadsBackInViciSyntaxAfterASetupChange) {
  TIPSecSSProposalList l;
  l.t = "stroke";
  l.SetText("aes256-sha256-modp2048,aes128-sha1-modp1024!");
  // Changing t does not parse again. The list holds the meaning in defaultP, and GetText renders
  // it for the current setup, so "!" vanishes here and a stroke text without it gains ",default"
  // below.
  l.t = "vici";
  EXPECT_EQ(l.GetText(), "aes256-sha256-modp2048,aes128-sha1-modp1024");
  l.t = "stroke";
  l.SetText("aes256-sha256-modp2048");
  l.t = "vici";
  EXPECT_EQ(l.GetText(), "aes256-sha256-modp2048,default");
}

TEST(IPsecProposalList, DefaultsAloneChangeNoProposal) {
  TIPSecSSProposalList l;
  l.t = "vici";
  l.SetText("aes128-sha1-modp1024,3des-md5-modp1024");
  // A text with no proposal in it sets the flag but keeps both earlier proposals, whereas the
  // single stroke proposal further down replaces the list and empties additionalP.
  l.SetText("default");
  EXPECT_TRUE(l.defaultP);
  EXPECT_EQ(l.FfirstP, "aes128-sha1-modp1024");
  EXPECT_EQ(l.additionalP, "3des-md5-modp1024");
  l.t = "stroke";
  l.SetText("aes128-sha1-modp1024!");
  EXPECT_FALSE(l.defaultP);
  EXPECT_EQ(l.additionalP, "");
}

TEST(IPsecProposalList, AdditionalText) {
  TIPSecSSProposalList l;
  // The word default is taken out wherever it stands and written back last. An empty text, unlike
  // a lone default in SetText, clears the flag too.
  l.SetAdditionalText("aes128-sha1 default, 3des-md5 ,,");
  EXPECT_TRUE(l.defaultP);
  EXPECT_EQ(l.additionalP, "aes128-sha1,3des-md5");
  EXPECT_EQ(l.GetAdditionalText(), "aes128-sha1,3des-md5,default");
  l.SetAdditionalText("");
  EXPECT_FALSE(l.defaultP);
  EXPECT_EQ(l.GetAdditionalText(), "");
}

TEST(IPsecProposalList, ChoicesOfTheFirstProposalRewriteItsText) {
  TIPSecSSProposalList l;
  l.forESP = true;
  l.SetText("aes256-sha384-modp2048,default");
  l.SetEncryption(ipse_AES128GCM128);
  EXPECT_EQ(l.FfirstP, "aes128gcm128-modp2048");
  l.SetDHGroup(19);
  EXPECT_EQ(l.FfirstP, "aes128gcm128-ecp256");
  l.SetEncryption(ipse_AES256);
  // The truncated variant has no keyword of its own, so FfirstP reads the same for both and only
  // IsSHA256_96 tells them apart. Choosing plain SHA-256 afterwards must clear Fsha256_96 as well.
  l.SetAuthentication(ipsa_SHA2_256_96b);
  EXPECT_EQ(l.FfirstP, "aes256-sha256-ecp256");
  EXPECT_TRUE(l.IsSHA256_96());
  l.SetAuthentication(ipsa_SHA2_256);
  EXPECT_FALSE(l.IsSHA256_96());
  EXPECT_FALSE(l.Fsha256_96);
  EXPECT_EQ(l.GetText(), "aes256-sha256-ecp256,default");
}

TEST(IPsecProposalList, TheSha256TruncationFlagFollowsTheFirstProposal) {
  TIPSecSSProposalList l;
  // The flag is set while there is no proposal yet and still applies once SetFirstP brings in
  // sha256; clearing it later turns the parsed value back to plain SHA-256.
  l.Setsha256_96(true);
  l.SetFirstP("aes128-sha256-modp2048");
  EXPECT_EQ(l.GetAuthentication(), ipsa_SHA2_256_96b);
  EXPECT_TRUE(l.IsSHA256_96());
  l.Setsha256_96(false);
  EXPECT_EQ(l.GetAuthentication(), ipsa_SHA2_256);
  l.SetFirstP("aes128-sha1-modp2048");
  l.Setsha256_96(true);
  EXPECT_FALSE(l.IsSHA256_96()) << "the flag only marks SHA-256";
  // The text read from a file stays as found, unknown words and all.
  l.SetFirstP("aes128-sha1-modp2048-whatever");
  EXPECT_EQ(l.FfirstP, "aes128-sha1-modp2048-whatever");
  EXPECT_EQ(l.FfirstR.FUnknown, 1);
}

}  // namespace
}  // namespace gw
