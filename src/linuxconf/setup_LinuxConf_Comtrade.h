#pragma once
// The COMTRADE collector's files: its settings ("etc\default\comtraded", read by the
// device's shell), the IED record providers ("etc\comtrade.conf"), the SSH destinations
// ("etc\comtradessh.conf") and the identity file ("etc\comtrade_id", the user's text).
#include <cstdint>
#include <memory>
#include <string>

#include "setup_LinuxConf_Base.h"

namespace gw {

// A settings value that the shell-read settings file cannot hold.
class EComtradeValueError : public Error {
 public:
  using Error::Error;
};

// One record provider: a line "providerIP,providerPort,iedIP,folder".
class TLinuxConf_Comtrade_data : public TLinuxConfGeneralMain {
 public:
  // Three fields or more fill the item (a port that is no number reads 7001); fewer change nothing.
  void fromCSV(const std::string& text);
  std::string toCSV() const;

  std::string folder;
  std::int32_t providerPort = 0;
  std::string iedIP;
  std::string providerIP;
};

// One SSH destination: a line "account,server,folder".
class TLinuxConf_ComtradeSSH_data : public TLinuxConfGeneralMain {
 public:
  void fromCSV(const std::string& text);
  std::string toCSV() const;

  std::string folder;
  std::string account;
  std::string server;
};

template <typename T>
class TLinuxConf_ComtradeItems : public TLinuxConf_BaseList<T> {
 public:
  // A new item filled from one list-file line, appended.
  T* Add(const std::string& text) {
    auto item = std::make_unique<T>();
    item->fromCSV(text);
    return TLinuxConf_BaseList<T>::Add(std::move(item));
  }
  using TLinuxConf_BaseList<T>::Add;
  T* Items(int index) const { return this->GetItems(index); }
};
using TLinuxConf_ComtradeList = TLinuxConf_ComtradeItems<TLinuxConf_Comtrade_data>;
using TLinuxConf_ComtradeSSHList = TLinuxConf_ComtradeItems<TLinuxConf_ComtradeSSH_data>;

// A list file: one item per line, blank lines included.
template <typename List>
class TLinuxConf_ComtradeFile : public TLinuxConf_FileParser {
 public:
  explicit TLinuxConf_ComtradeFile(const std::string& path) : TLinuxConf_FileParser(path, "") { toData(); }
  void writeLines(TStrings& lines) override {
    lines.clear();
    for (const auto& item : Flist) lines.push_back(item->toCSV());
  }
  void readLines(const TStrings& lines) override {
    Flist.ClearAndFree();
    for (const std::string& line : lines) Flist.Add(line);
  }
  List& list() { return Flist; }
  const List& list() const { return Flist; }

 private:
  List Flist;
};

class TLinuxConf_ComtradeListFile : public TLinuxConf_ComtradeFile<TLinuxConf_ComtradeList> {
 public:
  TLinuxConf_ComtradeListFile() : TLinuxConf_ComtradeFile("etc\\comtrade.conf") {}
};

class TLinuxConf_ComtradeSSHListFile : public TLinuxConf_ComtradeFile<TLinuxConf_ComtradeSSHList> {
 public:
  TLinuxConf_ComtradeSSHListFile() : TLinuxConf_ComtradeFile("etc\\comtradessh.conf") {}
};

class TLinuxConf_Comtrade_settings : public TLinuxConf_FileParser {
 public:
  TLinuxConf_Comtrade_settings();
  // Raises EComtradeValueError, changing nothing, for a path with a line break or
  // another control character; any other path reads in the shell as it is.
  void writeLines(TStrings& lines) override;
  // A path the shell would expand or run, or one writeLines would refuse, is left out
  // with a line in problems.
  void readLines(const TStrings& lines) override;
  // What the last read did not take ("WARNING: " lines naming the file and the value).
  const TStrings& problems() const { return Fproblems; }

  std::string path;
  std::int32_t IEDCapacity = 20;
  bool mountSD = false;
  std::int32_t capacity = 1024;
  bool deleteOld = false;

 private:
  TStrings Fproblems;
};

class TLinuxConf_Comtrade : public TLinuxConfGeneralMain {
 public:
  TLinuxConf_Comtrade();
  ~TLinuxConf_Comtrade() override;

  // The parser files back to their default texts, both lists and the identity file
  // emptied; the settings fields keep their values until the next toData.
  void defaults();
  // Fields to files and files to fields: settings, servers, providers.
  void fromData();
  void toData();

  TLinuxConf_ComtradeSSHListFile* servers() const { return Fservers.get(); }
  TLinuxConf_ComtradeListFile* providers() const { return Fproviders.get(); }
  TLinuxConf_Comtrade_settings* settings() const { return Fsettings.get(); }
  TLinuxConfFile* comtrade_id() const { return Fcomtrade_id; }

 private:
  std::unique_ptr<TLinuxConf_ComtradeSSHListFile> Fservers;
  std::unique_ptr<TLinuxConf_ComtradeListFile> Fproviders;
  std::unique_ptr<TLinuxConf_Comtrade_settings> Fsettings;
  TLinuxConfFile* Fcomtrade_id = nullptr;
};

// One field of a list-file line: in double quotes (inner ones doubled) when it holds ","
// or a double quote; a line break inside becomes a blank, since each item is one line.
std::string ComtradeCSVField(const std::string& field);

}  // namespace gw
