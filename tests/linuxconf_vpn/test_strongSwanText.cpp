/*
 * Checks that ipsec.conf and swanctl.conf text survives being read into a configuration object,
 * changed by key path and written again, and that the helpers for secrets, Base64 and times keep
 * their edge cases. Nearly all format tests take one path: lines go in through SetStrings, values
 * are read or changed with GetKVP, SetKVP and Remove, and GetStrings gives the lines that are
 * compared. The writers have a fixed layout, so the expected text is often not the input but its
 * normal form. The tables pair each input with its result, and the tests share no objects. The
 * last part does the same with whole fixture files and compares them byte for byte.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "setup_LinuxConf_strongSwanText.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

// Reads the lines into a new F and returns what it writes. A new object for each call keeps
// sections of one case out of the next. F needs a default constructor, SetStrings and GetStrings
// with an output parameter; both formats fit.
template <typename F>
Lines RoundTrip(const Lines& in) {
  F f;
  f.SetStrings(in);
  Lines out;
  f.GetStrings(out);
  return out;
}

// The input has no empty lines and no blanks around "=". The writer adds both, with an empty line
// even before the first section, so input and expected output differ here on purpose.
TEST(StrokeFormat, ExampleComesBackInTheWriterForm) {
  const Lines in{"config setup", "\tuniqueids=yes", "conn con0", "\tright=192.0.2.10"};
  const Lines want{"", "config setup", "\tuniqueids = yes", "", "conn con0", "\tright = 192.0.2.10"};
  EXPECT_EQ(RoundTrip<TStrokeFormat>(in), want);
  TStrokeFormat f;
  f.SetStrings(in);
  EXPECT_EQ(f.GetKVP("conn con0.right"), "192.0.2.10");
  // keys() at the top level gives whole header lines such as "conn con0", in file order, and not
  // the keys inside the sections.
  EXPECT_EQ(f.keys(), (Lines{"config setup", "conn con0"}));
}

// Pins how ipsec.conf lines are sorted into sections, keys, comments and other top-level lines.
// Indentation alone does not decide: "foo=bar" at column 0 after a section is still a key, and it
// comes back without a tab, while an indented key gets exactly one tab.
TEST(StrokeFormat, LineRules) {
  struct Case {
    const char* what;
    // Output order can differ from input order. With "conn a", "# top comment", "\tk=v" the
    // comment does not end the section, so k still joins "conn a" and is written before the
    // comment. Likewise a second "conn a" after "conn b" adds its keys to the first one, and "conn
    // b" ends up empty behind it.
    Lines in;
    Lines out;
  } cases[] = {
      {"blank lines go, one empty line before each section",
       {"", "conn a", "", "", "\tauto=add", "", "conn b", "\tauto=start"},
       {"", "conn a", "\tauto = add", "", "conn b", "\tauto = start"}},
      {"identical comments collapse at the first place",
       {"conn a", "\t# note", "\tleft=1", "\t# note"},
       {"", "conn a", "\t# note", "\tleft = 1"}},
      {"an indented comment with = comes back whole",
       {"conn a", "   #  leftid=x = y"},
       {"", "conn a", "\t#  leftid=x = y"}},
      {"a comment holding the unit separator comes back whole",
       {"conn a", "\t# note \x1f" "2", "\tleft=1"},
       {"", "conn a", "\t# note \x1f" "2", "\tleft = 1"}},
      {"conn and a tab is no section line; both lines keep their form",
       {"conn\tx", "\tauto=add"},
       {"conn\tx", "\tauto = add"}},
      {"a top-level line that is no section comes back as it stood; a key after a section stays a key",
       {"version 2", "conn a", "\tauto=add", "foo=bar", "version 2"},
       {"version 2", "", "conn a", "\tauto = add", "foo = bar", "version 2"}},
      {"a key without = gets an empty value",
       {"conn a", "\tauto"},
       {"", "conn a", "\tauto = "}},
      {"an empty key is ignored",
       {"conn a", "\t=x", "\t  ", "\tk=v"},
       {"", "conn a", "\tk = v"}},
      {"top-level lines keep the current section",
       {"conn a", "# top comment", "\tk=v", "include /etc/ipsec.d/*.conf"},
       {"", "conn a", "\tk = v", "# top comment", "include /etc/ipsec.d/*.conf"}},
      {"indented lines before a section are top-level keys and stay indented",
       {"\tk=v", "ca root", "\tcacert=root.pem"},
       {"\tk = v", "", "ca root", "\tcacert = root.pem"}},
      {"a repeated key keeps every line",
       {"conn a", "\talso=base", "\tright=1", "\talso=ikev2"},
       {"", "conn a", "\talso = base", "\tright = 1", "\talso = ikev2"}},
      {"a connection name with a dot is one section",
       {"conn office.lan", "\tright=198.51.100.1", "conn office.lan2", "\tauto=add"},
       {"", "conn office.lan", "\tright = 198.51.100.1", "", "conn office.lan2", "\tauto = add"}},
      {"control characters alone at column 0 hold no key",
       {"conn a", "\tk=v", "\x1A", "\x01 "},
       {"", "conn a", "\tk = v"}},
      {"keys outside a section read back as written: indented before the first section, lines without a value "
       "bare",
       {"k = v", "conn\tx = ", "/ = ", "# a=b", "=x", "ca = ", "conn", "config a = b", "conn b = "},
       {"\tk = v", "conn\tx", "/", "# a=b", "ca", "conn", "\tconfig a = b", "\tconn b = "}},
      {"a value outside a section is read as inside one",
       {"conn secret = \">,=\"", "k = \"a\\\"b\" # note", "j = x  y"},
       {"\tconn secret = \">,=\"", "\tk = \"a\\\"b\"", "# note", "\tj = \"x y\""}},
      {"an indented include line stays whole",
       {"conn a", "\tinclude = x", "\tinclude y.conf"},
       {"", "conn a", "\tinclude = x", "\tinclude y.conf"}},
      {"a header met again adds to its section",
       {"conn a", "\tk=1", "conn b", "conn a", "\tj=2"},
       {"", "conn a", "\tk = 1", "\tj = 2", "", "conn b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundTrip<TStrokeFormat>(c.in), c.out) << c.what;
    // Feeding the expected text back in must change nothing. This catches a writer whose output
    // the reader takes differently, for instance one that adds another empty line or another level
    // of quotes on each save. A new case therefore needs an expected text that is already in final
    // form.
    EXPECT_EQ(RoundTrip<TStrokeFormat>(c.out), c.out) << c.what << ": the written text reads back to itself";
  }
}

// A file edited by hand and keys set by the program have to live in one object. The test mixes
// both and then compares the whole text, so a lost include line, a dropped repeat or a moved
// section shows up.
TEST(StrokeFormat, UserFileKeepsIncludesRepeatsAndDotsWhileTheProgramSetsItsKeys) {
  const Lines in{"# ipsec.conf",
                 "config setup",
                 "\tcharondebug=\"ike 1\"",
                 "conn %default",
                 "\tkeyexchange=ikev2",
                 "conn office.lan",
                 "\talso=base",
                 "\talso=psk",
                 "\tright=198.51.100.1",
                 "include /etc/ipsec.d/*.conf"};
  TStrokeFormat f;
  f.SetStrings(in);
  // Paths reach a section whose name holds the delimiter.
  EXPECT_EQ(f.GetKVP("conn office.lan.right"), "198.51.100.1");
  // "also" stands twice in the section, and a read by path gives the last line, "psk" and not
  // "base". Both lines are still written.
  EXPECT_EQ(f.GetKVP("conn office.lan.also"), "psk");
  EXPECT_TRUE(f.HasKey("conn office.lan.right"));
  // Sets the value the key already has. The point is the path: split at its first dot it would
  // create a section "conn office" with a key "lan.right".
  f.SetKVP("conn office.lan.right", "198.51.100.1");
  // The five entries are the leading comment, "config setup", "conn %default", "conn office.lan"
  // and the include line. Comments and include lines count as top-level keys, and a sixth entry
  // would mean that the call above made a new section.
  EXPECT_EQ(f.keys().size(), 5U);
  f.SetKVP("conn con0.right", "192.0.2.10");
  // New keys go to the end of their own section and new sections to the end of the file. So
  // uniqueids follows charondebug near the top although it is set last, and "conn con0" comes
  // after the include line.
  f.SetKVP("config setup.uniqueids", "yes");
  EXPECT_EQ(f.GetKVP("config setup.charondebug"), "ike 1");  // the quotes are the file's
  Lines out;
  f.GetStrings(out);
  const Lines want{"# ipsec.conf",
                   "",
                   "config setup",
                   "\tcharondebug = \"ike 1\"",
                   "\tuniqueids = yes",
                   "",
                   "conn %default",
                   "\tkeyexchange = ikev2",
                   "",
                   "conn office.lan",
                   "\talso = base",
                   "\talso = psk",
                   "\tright = 198.51.100.1",
                   "include /etc/ipsec.d/*.conf",
                   "",
                   "conn con0",
                   "\tright = 192.0.2.10"};
  EXPECT_EQ(out, want);
  // The written text reads back to itself.
  EXPECT_EQ(RoundTrip<TStrokeFormat>(out), out);
}

// This input is already in the writer's layout, two blanks for each level, so it must come back
// unchanged.
TEST(VICIFormat, ExampleRoundTripsExactly) {
  const Lines in{"connections {", "  con0 {", "    version = 2", "    local {",
                 "      auth = psk", "    }", "  }", "}"};
  TVICIFormat f;
  f.SetStrings(in);
  EXPECT_EQ(f.GetKVP("connections.con0.version"), "2");
  EXPECT_EQ(f.GetKVP("connections.con0.local.auth"), "psk");
  Lines out;
  f.GetStrings(out);
  EXPECT_EQ(out, in);
  TVICIFormat copy;
  // The copy has to carry nested sections and their order, not just the top level. Comparing its
  // written text with the input checks both at once.
  copy.CopyConf(f);
  Lines out2;
  copy.GetStrings(out2);
  EXPECT_EQ(out2, in);
}

// Pins how single swanctl.conf lines are read. Indentation in the input means nothing: depth comes
// from the braces, and the writer indents anew from it.
TEST(VICIFormat, LineRules) {
  struct Case {
    const char* what;
    // Names follow different rules for keys and sections. A key "b.c" is dropped, while a section
    // "office.lan" is kept as one name. An identical comment is written once within its section,
    // but repeated include lines and repeated keys all stay.
    Lines in;
    Lines out;
  } cases[] = {
      {"a header reference comes back with colons",
       {"connections {", "con1:con0{", "}", "a {", "}", "}"},
       {"connections {", "  con1 : con0 {", "  }", "  a {", "  }", "}"}},
      {"keys with a dot or a blank are dropped",
       {"a {", "b.c = 1", "d e = 2", "f = 3", "}"},
       {"a {", "  f = 3", "}"}},
      {"a closing brace at the top changes nothing",
       {"}", "k = v", "}", "s {", "x=1", "}"},
       {"k = v", "s {", "  x = 1", "}"}},
      {"comments and blank lines",
       {"# head", "", "s {", "   # inner", "# inner", "}"},
       {"# head", "s {", "  # inner", "}"}},
      {"comments holding the unit separator come back whole",
       {"# a \x1f" "b", "s {", "  # for IKE \x1f" "1", "}"},
       {"# a \x1f" "b", "s {", "  # for IKE \x1f" "1", "}"}},
      {"unclassified lines are ignored",
       {"s {", "what is this", "x=1", "}"},
       {"s {", "  x = 1", "}"}},
      {"include lines, repeated ones too",
       {"include conf.d/*.conf", "secrets {", "}", "include extra/*.conf", "INCLUDE last.conf"},
       {"include conf.d/*.conf", "secrets {", "}", "include extra/*.conf", "INCLUDE last.conf"}},
      {"section names with a dot stay one section",
       {"connections {", "  office.lan {", "    remote_addrs = 198.51.100.1", "  }",
        "  office.wan : office.lan {", "  }", "}"},
       {"connections {", "  office.lan {", "    remote_addrs = 198.51.100.1", "  }",
        "  office.wan : office.lan {", "  }", "}"}},
      {"blocks opened and closed on one line",
       {"connections {", "  c {", "    children {}", "    local { auth = psk }", "    version = 2", "  }", "}"},
       {"connections {", "  c {", "    children {", "    }", "    local {", "      auth = psk", "    }",
        "    version = 2", "  }", "}"}},
      {"repeated keys keep every line",
       {"s {", "  k = 1", "  j = 2", "  k = 3", "}"},
       {"s {", "  k = 1", "  j = 2", "  k = 3", "}"}},
      {"lines of blanks and lines without a key name hold no key",
       {"s {", "   ", "\t", "  = x", "=", "  k = 1", "}", "  "},
       {"s {", "  k = 1", "}"}},
  };
  // Checks one direction only, from input to written text; unlike the ipsec.conf table, the output
  // is not read back here.
  for (const auto& c : cases) EXPECT_EQ(RoundTrip<TVICIFormat>(c.in), c.out) << c.what;
}

// Layouts strongSwan's settings parser reads, each written back in the writer's own layout
// with every section where the file put it.
TEST(VICIFormat, LayoutsOfTheSettingsParser) {
  // A comment that shares a line with a brace gets a line of its own, and its section depends on
  // the brace. After "connections {" it becomes the first entry inside, while after "}" it belongs
  // to the enclosing section, behind the one just closed. References spread over lines are joined,
  // so "c : a," followed by "b" is written as "c : a, b {".
  struct Case {
    const char* what;
    Lines in;
    Lines out;
  } cases[] = {
      {"a comment after a closing brace",
       {"connections {", "  c {", "    local {", "      auth = psk", "    } # local", "    remote {",
        "      auth = psk", "    }", "  }", "} # connections", "secrets {", "}"},
       {"connections {", "  c {", "    local {", "      auth = psk", "    }", "    # local", "    remote {",
        "      auth = psk", "    }", "  }", "}", "# connections", "secrets {", "}"}},
      {"a comment after an opening brace",
       {"connections { # all of them", "  c {", "    version = 2", "  }", "}"},
       {"connections {", "  # all of them", "  c {", "    version = 2", "  }", "}"}},
      {"two braces closed on one line",
       {"connections {", "  c {", "    local {", "      auth = psk", "    }", "    version = 2", "  }}",
        "pools {", "  p {", "    addrs = 10.3.0.0/24", "  }", "}"},
       {"connections {", "  c {", "    local {", "      auth = psk", "    }", "    version = 2", "  }", "}",
        "pools {", "  p {", "    addrs = 10.3.0.0/24", "  }", "}"}},
      {"a key after the opening brace",
       {"connections {", "  c {", "    local { auth = psk", "      id = gw", "    }", "  }", "}"},
       {"connections {", "  c {", "    local {", "      auth = psk", "      id = gw", "    }", "  }", "}"}},
      {"the brace on a line of its own",
       {"connections", "{", "  c", "  {", "    version = 2", "  }", "}"},
       {"connections {", "  c {", "    version = 2", "  }", "}"}},
      {"two sections opened on one line",
       {"connections { office {", "    version = 2", "}", "}"},
       {"connections {", "  office {", "    version = 2", "  }", "}"}},
      {"sections and keys side by side",
       {"connections { a { version = 1 } b { version = 2 } }", "secrets { ike-a { secret = x } }"},
       {"connections {", "  a {", "    version = 1", "  }", "  b {", "    version = 2", "  }", "}", "secrets {",
        "  ike-a {", "    secret = x", "  }", "}"}},
      {"references over several lines",
       {"connections {", "  c : a,", "      b", "  {", "  }", "  d", "  : a # base", "  {}", "}"},
       {"connections {", "  c : a, b {", "  }", "  # base", "  d : a {", "  }", "}"}},
      {"a key and its value on two lines",
       {"s {", "  k", "  = 1", "  j =", "}"},
       {"s {", "  k = 1", "  j = ", "}"}},
      {"a stray name before a section is dropped",
       {"stray", "connections {", "}"},
       {"connections {", "}"}},
      {"an include line with a comment",
       {"include conf.d/*.conf # more", "s {", "}"},
       {"include conf.d/*.conf", "# more", "s {", "}"}},
      {"a key named like an include line",
       {"s {", "  includes = 2", "}"},
       {"s {", "  includes = 2", "}"}},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTrip<TVICIFormat>(c.in), c.out) << c.what;
}

// Values as both parsers read them: comments and quotes are the file's, not the value's.
TEST(StrongSwanFormats, ValuesReadWithoutCommentsAndQuotes) {
  struct Case {
    const char* what;
    Lines vici;
    Lines stroke;
    const char* value;
  } cases[] = {
      {"a trailing comment",
       {"s {", "  k = 192.0.2.1 # peer", "}"},
       {"conn s", "\tk=192.0.2.1  # peer"},
       "192.0.2.1"},
      {"a comment right after the equals sign", {"s {", "  k =# none", "}"}, {"conn s", "\tk=# none"}, ""},
      {"a quoted value with a hash",
       {"s {", "  k = \"O=ACME #7, CN=gw\" # id", "}"},
       {"conn s", "\tk=\"O=ACME #7, CN=gw\" # id"},
       "O=ACME #7, CN=gw"},
      {"words are joined by one blank", {"s {", "  k = a   b\tc", "}"}, {"conn s", "\tk= a   b\tc "}, "a b c"},
      {"quoted blanks stay", {"s {", "  k = \"  a  b \"", "}"}, {"conn s", "\tk=\"  a  b \""}, "  a  b "},
      {"escapes",
       {"s {", R"(  k = "q\"b\\s\tt\nn\qx")", "}"},
       {"conn s", R"(	k="q\"b\\s\tt\nn\qx")"},
       "q\"b\\s\tt\nnqx"},
      {"a string continued on the next line",
       {"s {", "  k = \"ab\\", "cd\"", "  j = 1", "}"},
       {"conn s", "\tk=\"ab\\", "cd\"", "\tj=1"},
       "abcd"},
      {"a string never closed ends with its line",
       {"s {", "  k = \"abc", "  j = 1", "}"},
       {"conn s", "\tk=\"abc", "\tj=1"},
       "abc"},
  };
  for (const auto& c : cases) {
    TVICIFormat v;
    v.SetStrings(c.vici);
    EXPECT_EQ(v.GetKVP("s.k"), c.value) << "swanctl.conf: " << c.what;
    TStrokeFormat st;
    st.SetStrings(c.stroke);
    EXPECT_EQ(st.GetKVP("conn s.k"), c.value) << "ipsec.conf: " << c.what;
    // Written and read again, the value stays what it was.
    TVICIFormat v2;
    // The second pass goes through the writer, which chooses its own quoting. The text may differ
    // from the file's, but the value must not.
    v2.SetStrings(RoundTrip<TVICIFormat>(c.vici));
    EXPECT_EQ(v2.GetKVP("s.k"), c.value) << "swanctl.conf written: " << c.what;
    TStrokeFormat st2;
    st2.SetStrings(RoundTrip<TStrokeFormat>(c.stroke));
    EXPECT_EQ(st2.GetKVP("conn s.k"), c.value) << "ipsec.conf written: " << c.what;
  }
  // Any "#" outside quotes starts an ipsec.conf comment, and a string may run over lines in
  // swanctl.conf.
  TStrokeFormat st;
  // Neither "#" has to follow a blank to be found. "a#b" splits into the value "a" and the comment
  // "#b".
  st.SetStrings({"conn s # the office", "\tk=a#b"});
  EXPECT_EQ(st.GetKVP("conn s.k"), "a");
  // Comments are stored as entries of the section they stand in, with their full text as the key,
  // so HasKey can find them. The one behind the header goes into the section that this header
  // opens.
  EXPECT_TRUE(st.HasKey("conn s.#b"));
  EXPECT_TRUE(st.HasKey("conn s.# the office"));
  TVICIFormat v;
  // The quote is closed on the next line, so the line break becomes part of the value. This
  // differs from the table's unclosed string, where no closing quote follows at all and the value
  // ends with its line.
  v.SetStrings({"s {", "  k = \"line 1", "line 2\"", "  j = 1", "}"});
  EXPECT_EQ(v.GetKVP("s.k"), "line 1\nline 2");
  EXPECT_EQ(v.GetKVP("s.j"), "1");
}

// Whatever a value holds, both writers put it so that it reads back the same.
TEST(StrongSwanFormats, WrittenValuesReadBackTheSame) {
  // The two writers quote for different reasons. A blank or "=" inside the value makes ipsec.conf
  // quote it, while swanctl.conf leaves "a=b" bare. A backslash alone needs no quotes and stays
  // single; once something else such as "#" forces quotes, it is doubled, because inside quotes it
  // starts an escape.
  struct Case {
    std::string value;
    const char* vici;    // the key line swanctl.conf gets
    const char* stroke;  // the key line ipsec.conf gets
  } cases[] = {
      {"aes256-sha256", "    k = aes256-sha256", "\tk = aes256-sha256"},
      {"10.0.0.0/24, 10.1.0.0/24", "    k = 10.0.0.0/24, 10.1.0.0/24", "\tk = \"10.0.0.0/24, 10.1.0.0/24\""},
      {"O=ACME #7, CN=gw", "    k = \"O=ACME #7, CN=gw\"", "\tk = \"O=ACME #7, CN=gw\""},
      {"x}", "    k = \"x}\"", "\tk = \"x}\""},
      {"{x", "    k = \"{x\"", "\tk = \"{x\""},
      {"say \"hi\"", "    k = \"say \\\"hi\\\"\"", "\tk = \"say \\\"hi\\\"\""},
      {"two  blanks", "    k = \"two  blanks\"", "\tk = \"two  blanks\""},
      {"tab\there", "    k = \"tab\\there\"", "\tk = \"tab\\there\""},
      {"line 1\nline 2", "    k = \"line 1\\nline 2\"", "\tk = \"line 1\\nline 2\""},
      {"cr\rlf", "    k = \"cr\\rlf\"", "\tk = \"cr\\rlf\""},
      {"back\\slash", "    k = back\\slash", "\tk = back\\slash"},
      {"back\\slash #", "    k = \"back\\\\slash #\"", "\tk = \"back\\\\slash #\""},
      {"a=b", "    k = a=b", "\tk = \"a=b\""},
      {"", "    k = ", "\tk = "},
  };
  for (const auto& c : cases) {
    TVICIFormat v;
    v.SetKVP("connections.c.k", c.value);
    Lines lines;
    v.GetStrings(lines);
    // Five lines are two opened sections, the key and two closing braces, which puts the key at
    // index 2. The assertion stops the test before that index could run past the end.
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(lines[2], c.vici) << c.value;
    TVICIFormat back;
    back.SetStrings(lines);
    EXPECT_EQ(back.GetKVP("connections.c.k"), c.value) << c.value;

    TStrokeFormat st;
    st.SetKVP("conn c.k", c.value);
    // The vector still holds the five swanctl.conf lines at this point. The size of 3 checked
    // next, an empty line, the header and the key, holds only because GetStrings replaces the
    // content and does not append.
    st.GetStrings(lines);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[2], c.stroke) << c.value;
    TStrokeFormat stBack;
    stBack.SetStrings(lines);
    EXPECT_EQ(stBack.GetKVP("conn c.k"), c.value) << c.value;
  }
}

// The file's own lines keep their places while the program creates a nested path next to them. One
// SetKVP call builds the missing sections on its way, here children and con0_0.
TEST(VICIFormat, ProgramKeysNextToUserLines) {
  TVICIFormat f;
  f.SetStrings({"include conf.d/*.conf", "connections {", "  office.lan {", "    version = 2", "  }", "}"});
  f.SetKVP("connections.con0.version", "2");
  f.SetKVP("connections.con0.children.con0_0.esp_proposals", "aes256-sha256");
  // Setting a key again replaces its value where it stands. So "version = 1" is written once and
  // stays ahead of children, which was added between the two calls.
  f.SetKVP("connections.con0.version", "1");
  Lines out;
  f.GetStrings(out);
  EXPECT_EQ(out, (Lines{"include conf.d/*.conf", "connections {", "  office.lan {", "    version = 2", "  }",
                        "  con0 {", "    version = 1", "    children {", "      con0_0 {",
                        "        esp_proposals = aes256-sha256", "      }", "    }", "  }", "}"}));
  // Starts as null, so the assertions on the lookups must come before any use of the pointer.
  const TConfSection* s = nullptr;
  ASSERT_TRUE(std::as_const(f).TryGetSection("connections", s));
  // FindLocalSection gets a single name, not a path: "office.lan" is looked up whole among the
  // direct children of connections.
  ASSERT_NE(s->FindLocalSection("office.lan"), nullptr);
  EXPECT_EQ(f.GetKVP("connections.office.lan.version"), "2");
  ASSERT_TRUE(std::as_const(f).TryGetSection("connections.office.lan", s));
  EXPECT_EQ(s->keys(), (Lines{"version"}));
  // A lookup must match a complete section name. "office" is only the front part of "office.lan",
  // so there is no such section.
  EXPECT_FALSE(std::as_const(f).TryGetSection("connections.office", s));
}

// A path may end at a section instead of at a key inside one. Its value is then the section's
// reference, the part after the colon, and the dot in the last name makes it easy to mistake "lan"
// for a key.
TEST(VICIFormat, PathsEndingInANameWithADot) {
  TVICIFormat f;
  f.SetStrings({"connections {", "  office.lan : base {", "    version = 2", "  }", "  keep.me {", "  }", "}"});
  // The name itself is the key: its reference is read and set there, never in a new section.
  EXPECT_EQ(f.GetKVP("connections.office.lan"), "base");
  EXPECT_TRUE(f.HasKey("connections.office.lan"));
  EXPECT_FALSE(f.HasKey("connections.office"));
  // Changes only the reference. The section keeps its place and its content, so "version = 2" is
  // still there in the written text.
  f.SetKVP("connections.office.lan", "other");
  f.Remove("connections.keep.me");
  Lines out;
  f.GetStrings(out);
  EXPECT_EQ(out, (Lines{"connections {", "  office.lan : other {", "    version = 2", "  }", "}"}));
  TStrokeFormat s;
  s.SetStrings({"conn office.lan", "\tright=1", "conn b", "\tk=v"});
  EXPECT_TRUE(s.HasKey("conn office.lan"));
  // Removes the header together with the keys below it; "right" must not be left behind or slip
  // into another section.
  s.Remove("conn office.lan");
  s.GetStrings(out);
  EXPECT_EQ(out, (Lines{"", "conn b", "\tk = v"}));
}

// The path "connections.office" fits two things in this input: the section office inside
// connections, and a top-level section whose own name is "connections.office". A single Remove has
// to take out both, or HasKey would still find the other one. The sibling keep must survive.
TEST(VICIFormat, RemovedConnectionLeavesNoSectionOfItsPath) {
  TVICIFormat f;
  f.SetStrings({"connections {", "  office {", "    remote_addrs = 192.0.2.1", "  }", "  keep {", "    version = 2",
                "  }", "}", "connections.office {", "  version = 1", "}"});
  f.Remove("connections.office");
  EXPECT_FALSE(f.HasKey("connections.office"));
  Lines out;
  f.GetStrings(out);
  EXPECT_EQ(out, (Lines{"connections {", "  keep {", "    version = 2", "  }", "}"}));
}

// The predicates judge form only and overlap: "10" passes as hex, as Base64 and as a time, so a
// caller has to know which kind it expects. The empty text passes as hex and Base64, but not as a
// time.
TEST(StrongSwanValues, Predicates) {
  struct Case {
    const char* text;
    // The order of these fields is the order of the columns below. "0s" is at once a bare Base64
    // prefix and a time of zero seconds. "=" passes only in the last two places, so "ab=c" is
    // accepted and "a=bc" is not. Time units are lower case, and blanks around a time are allowed.
    bool hex, base64, hexPrefixed, base64Prefixed, time;
  } cases[] = {
      {"", true, true, false, false, false},
      {"0x", true, true, true, false, false},
      {"0s", false, true, false, true, true},
      {"0X41", true, true, true, false, false},
      {"0x4g", false, true, false, false, false},
      {"deadBEEF", true, true, false, false, false},
      {"ab=c", false, true, false, false, false},
      {"a=bc", false, false, false, false, false},
      {"0sYWJj", false, true, false, true, false},
      {"0SYQ==", false, true, false, true, false},
      {"YQ=", false, true, false, false, false},
      {"10", true, true, false, false, true},
      {"10s", false, true, false, false, true},
      {" 3h ", false, false, false, false, true},
      {"10S", false, true, false, false, false},
      {"s", false, true, false, false, false},
      {"10s5", false, true, false, false, false},
      {"10ms", false, true, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsHexValue(c.text), c.hex) << c.text;
    EXPECT_EQ(IsBase64Value(c.text), c.base64) << c.text;
    EXPECT_EQ(IsHexPrefixed(c.text), c.hexPrefixed) << c.text;
    EXPECT_EQ(IsBase64Prefixed(c.text), c.base64Prefixed) << c.text;
    EXPECT_EQ(IsTimeValue(c.text), c.time) << c.text;
  }
}

// EncodeSecret turns plain text into "0s" plus Base64 but leaves text with a valid prefix as it
// is, so encoding twice does no harm. The price is that a plain secret which itself looks like
// "0sYWJj" is taken as encoded and reads back as "abc".
TEST(StrongSwanValues, Secrets) {
  struct Case {
    const char* plain;
    const char* encoded;
    // What a user gets to see: the decoded text if it is printable ASCII, otherwise the encoded
    // text unchanged. "0X41" is the octet 41 and shows as "A", while "0x00" has no printable form
    // and stays "0x00".
    const char* printable;
  } cases[] = {
      {"abc", "0sYWJj", "abc"},
      {"0X41", "0X41", "A"},
      {"0x00", "0x00", "0x00"},
      {"", "", ""},
      {"a", "0sYQ==", "a"},
      {"ab", "0sYWI=", "ab"},
      {"s3cr3t key!", "0sczNjcjN0IGtleSE=", "s3cr3t key!"},
      {"0sYWJj", "0sYWJj", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeSecret(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(DecodeSecretPrintable(EncodeSecret(c.plain)), c.printable) << c.plain;
  }
  EXPECT_EQ(HexDecode("0x414"), "A");           // an odd last digit is dropped
  EXPECT_EQ(HexDecode("41:42 43"), "ABC");      // non-digits are skipped
  EXPECT_EQ(DecodeSecret("0xE4"), "\xC3\xA4");  // octet E4 is the character U+00E4
  // Decodes to the single octet E4, which is outside ASCII, so the encoded form comes back.
  EXPECT_EQ(DecodeSecretPrintable("0s5A=="), "0s5A==");
  // A key is encoded as its UTF-8 bytes, whatever its characters, as a peer holds it in a
  // UTF-8 file.
  struct Utf8Case {
    const char* plain;
    const char* encoded;
  } utf8[] = {
      {"\xC3\xA4", "0sw6Q="},
      {"J\xC3\xBCrgen", "0sSsO8cmdlbg=="},
      {"\xE2\x82\xAC", "0s4oKs"},
      {"J\xC3\xBCrgen \xE2\x82\xAC", "0sSsO8cmdlbiDigqw="},
  };
  // In the first case the character U+00E4 is two octets in UTF-8, C3 A4, and these give "w6Q=".
  // Encoding it as the one octet E4 would give "5A==", a different key from the one the peer
  // holds.
  for (const auto& c : utf8) {
    EXPECT_EQ(EncodeSecret(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(DecodeSecretPrintable(c.encoded), c.encoded) << c.plain;  // not printable ASCII
  }
}

// The second argument is the prefix to strip when decoding, in either case, or to put in front
// when encoding. Empty input encodes to an empty text without the prefix.
TEST(StrongSwanValues, Base64) {
  EXPECT_EQ(Base64Decode("YW Jj", ""), "abc");
  EXPECT_EQ(Base64Decode("0sYWJj", "0s"), "abc");
  EXPECT_EQ(Base64Decode("0SYWJj", "0s"), "abc");
  EXPECT_EQ(Base64Decode("YQ", ""), "a");  // left-over bits dropped
  EXPECT_EQ(Base64Encode("", "0s"), "");
  const std::string key = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
  EXPECT_TRUE(IsBase64OfLength(key, 32));
  EXPECT_FALSE(IsBase64OfLength(key, 31));
  // 32 octets are 256 bits, but the 43 digits before the "=" carry 258, so the last two bits must
  // be zero. "k" is 36, binary 100100, and fits; "l" is 37, binary 100101, and sets a spare bit.
  // The length is still 44, so only this digit can cause the refusal.
  std::string bad = key;
  bad[42] = 'l';  // not the canonical last digit of 32 octets
  EXPECT_EQ(bad.size(), 44U);
  EXPECT_FALSE(IsBase64OfLength(bad, 32));
}

// The default stands in for empty or refused text only. "0m" is a valid zero and must not turn
// into the default, "5w" is refused because w is no unit, and "010" is read as decimal 10.
TEST(StrongSwanValues, Times) {
  struct Case {
    const char* text;
    std::int32_t def;
    // Results too large for 32 bits stop at 2147483647 and do not wrap: 99999 days would be
    // 8639913600 seconds. The case with twenty nines does not even fit into 64 bits, so the digits
    // have to be limited while they are read.
    std::int32_t seconds;
  } cases[] = {
      {"2h", 0, 7200},  {"", 3600, 3600}, {"45", 0, 45},  {"5w", 30, 30},   {"3m", 0, 180},
      {"1d", 0, 86400}, {"xs", 7, 7},     {"10s", 0, 10}, {"99999d", 0, 2147483647},
      // What IsTimeValue refuses is the default, never the default times a unit.
      {"1.5h", 3600, 3600}, {"h", 3600, 3600}, {"0x10", 5, 5}, {"-5s", 5, 5}, {"10 s", 5, 5},
      // What it accepts is its own value.
      {" 10s ", 5, 10}, {"99999999999s", 5, 2147483647}, {"99999999999999999999", 5, 2147483647},
      {"0m", 5, 0}, {"010", 5, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeToSeconds(c.text, c.def), c.seconds) << c.text;
  EXPECT_EQ(SecondsText(28800), "28800s");
  // Empty text gives the default as it stands, a bare number gets an "s", and text that already
  // has a unit is left alone.
  EXPECT_EQ(AddSecondsUnit("", "1h"), "1h");
  EXPECT_EQ(AddSecondsUnit("60", "1h"), "60s");
  EXPECT_EQ(AddSecondsUnit("8h", "1h"), "8h");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Binary mode keeps line ends as they are in the file, which the byte comparison needs. A file
// that can't be opened gives an empty string and no error, so the caller has to check for that.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(GW_TEST_FIXTURES) + "/linuxconf/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Splits at line feeds only; a carriage return would stay at the end of its line. A final line
// feed adds no empty line: "a\nb\n" gives "a" and "b".
Lines SplitLf(const std::string& text) {
  Lines l;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t j = text.find('\n', i);
    // Without a further line feed j is npos, and j - i is still at least as long as the rest of
    // the text, so substr takes everything up to the end.
    l.push_back(text.substr(i, j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return l;
}

// Puts a line feed after every line, the last one included. It undoes SplitLf only for text that
// ends in a line feed, so the fixtures must end in one.
std::string JoinLf(const Lines& l) {
  std::string s;
  for (const auto& x : l) s += x + "\n";
  return s;
}

// Files in the writers' own layout come back byte for byte.
TEST(StrongSwanFiles, UserFilesComeBackUnchanged) {
  struct Case {
    const char* file;
    bool vici;
  } cases[] = {{"swanctl_user.conf", true}, {"ipsec_user.conf", false}};
  for (const auto& c : cases) {
    const std::string text = ReadFixture(c.file);
    // Without this check a missing fixture would pass unnoticed, since empty text comes back as
    // empty text.
    ASSERT_FALSE(text.empty()) << c.file;
    const Lines out = c.vici ? RoundTrip<TVICIFormat>(SplitLf(text)) : RoundTrip<TStrokeFormat>(SplitLf(text));
    EXPECT_EQ(JoinLf(out), text) << c.file;
  }
  TVICIFormat v;
  v.SetStrings(SplitLf(ReadFixture("swanctl_user.conf")));
  // The names in this path hold dots themselves, so it can be resolved only by matching it against
  // the sections that exist.
  EXPECT_EQ(v.GetKVP("connections.office.lan.children.office.lan_0.local_ts"), "192.168.1.0/24");
  EXPECT_EQ(v.GetKVP("connections.backup"), "office.lan");
  EXPECT_EQ(DecodeSecretPrintable(v.GetKVP("secrets.ike-office.secret")), "abc");
  TStrokeFormat s;
  s.SetStrings(SplitLf(ReadFixture("ipsec_user.conf")));
  // The expected 10800 seconds are three hours. With 0 as the default, a key that is missing or
  // refused as a time can't pass by accident.
  EXPECT_EQ(TimeToSeconds(s.GetKVP("conn %default.ikelifetime"), 0), 10800);
  EXPECT_EQ(s.GetKVP("conn office.lan.also"), "psk-auth");
}

}  // namespace
}  // namespace gw
