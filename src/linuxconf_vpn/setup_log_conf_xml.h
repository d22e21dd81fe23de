#pragma once
// The device's logging configuration, a log4j XML document: the program adds and removes
// its own appenders and loggers (packet capture to files or to a receiver, rolling log
// files fed by port loggers), each described by a TLogConf selection, and keeps
// everything else as it was.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "gw_error.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

enum TLogType : std::uint8_t { lt_none, lt_off, lt_pcap_file, lt_pcap_socket, lt_ports };

// One logging choice with a one-line text form (";"-separated, fields with blanks quoted).
struct TLogConf {
  TLogConf() { Init(lt_none); }
  // The selection the text describes (implicit, as the dialogs build texts).
  TLogConf(const std::string& st) { From(st); }  // NOLINT(google-explicit-constructor)
  TLogConf(const char* st) { From(st); }         // NOLINT(google-explicit-constructor)

  void Init(TLogType typ);
  void From(const std::string& st);
  std::string toStr() const;
  // The lines of PortComments.
  TStrings PortCommentLines() const;

  TLogType t = lt_none;
  std::int32_t prt_id = -1;
  std::string prt_comment;
  std::string rHost;
  std::string rPort;
  std::string aName;
  // One port comment per line, each line ended by a line break.
  std::string PortComments;
  std::string Iterations;
  std::string MaxSize;
  std::string Mode;
};

// A text that is no well-formed XML; the message is the parser's.
class ELogConfXMLError : public Error {
 public:
  using Error::Error;
};

class TLogConfXML {
 public:
  TLogConfXML(bool aComments, bool aLegacy);
  ~TLogConfXML();
  TLogConfXML(const TLogConfXML&) = delete;
  TLogConfXML& operator=(const TLogConfXML&) = delete;

  // Parses and indexes a text; raises ELogConfXMLError (index empty) when it is not
  // well-formed or nested deeper than 200 elements. The empty text gives an empty document.
  void Setxml(const std::string& text);
  std::string xml() const { return GetText(2 | 4); }
  // Both in the order of log4j's DTD; xmlf reformatted with indentation, xmlfs too.
  std::string xmlf() const { return GetText(1 | 4); }
  std::string xmlfs() { return GetText(1 | 2 | 4); }
  bool legacy() const { return FLegacy; }
  void Setlegacy(bool v) { FLegacy = v; }
  bool comments() const { return FComments; }
  void Setcomments(bool v) { FComments = v; }
  // The managed appender names, sorted, as a ";"-list.
  std::string appenders() const;
  // Adds each listed name that is an indexed appender to the managed names.
  void Setappenders(const std::string& text);

  void InitDef();
  // Raises ELogConfXMLError, changing nothing, when the document's root element is no
  // log4j configuration (its content is kept as it is), or when a text of conf is none
  // XML can hold (a control character other than tab and line breaks, a NUL, bytes that
  // are not UTF-8).
  void Add(const TLogConf& conf);
  void ClearZXT(TLogType t);
  void ClearRepeats();
  void SortNodes();
  void PCAP_OFF();
  void GetAppenders(TStrings& dst, TLogType t) const;
  TLogConf GetLogConf(const TLogConf& conf) const;
  bool hasLogLevel(const std::string& level) const;
  bool hasAppenderLevel(const std::string& level) const;

  // The selection an element describes (an appender, a logger, an appender reference).
  TLogConf ReadLogConf(pugi::xml_node e) const;
  static std::string AppenderNameOf(const TLogConf& conf);
  bool IsOwnAppenderName(const std::string& name) const;
  bool IsOwnNode(pugi::xml_node e) const;
  pugi::xml_node MainElement() const { return FMain; }

 private:
  std::string GetText(int options) const;
  void IndexNodes();
  void ClearIndex();
  pugi::xml_node GetOrAddAppender(const std::string& name, const std::vector<std::string>& classes);
  void RemoveAppender(const std::string& name);
  pugi::xml_node GetOrAddLogger(const std::string& name, const std::string& additivity);
  void RemoveLogger(const std::string& name);
  pugi::xml_node SetLogger(const std::string& name, const std::string& additivity, const std::string& level,
                           const std::string& appenderName);
  void AddComment(pugi::xml_node e, const TLogConf& conf);
  void TidyComments(pugi::xml_node e);
  void AddOff(const TLogConf& conf);
  void AddPcapFile(const TLogConf& conf);
  void AddPcapSocket(const TLogConf& conf);
  void AddPorts(const TLogConf& conf);
  const std::vector<pugi::xml_node>& LoggersReferring(const std::string& appenderName) const;
  // The kind of an own element: of its name, or of the appender a logger refers to last.
  TLogType KindOf(pugi::xml_node e) const;

  std::unique_ptr<pugi::xml_document> FDoc;
  std::map<std::string, pugi::xml_node> FAppenderD;
  std::vector<pugi::xml_node> FAppenderL;
  std::map<std::string, pugi::xml_node> FLoggerD;
  std::vector<pugi::xml_node> FLoggerL;
  pugi::xml_node FMain;
  pugi::xml_node FRoot;
  std::vector<pugi::xml_node> FRootL;
  bool FLegacy;
  bool FComments;
  std::set<std::string> FAddAppenderNames;
  // The class of each appender ClearZXT removed, by name.
  std::map<std::string, std::string> FClearedClasses;
  // Appender name -> the loggers referring to it, in document order.
  mutable std::map<std::string, std::vector<pugi::xml_node>> FRefs;
  mutable bool FRefsIndexed = false;
};

}  // namespace gw
