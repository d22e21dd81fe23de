#include "setup_ConfLoaderSaver.h"

#include "setup_XMLFormatRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "AppParamsConfig.h"
#include "gw_error.h"
#include "setup_LinuxConf_encoding.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"

namespace gw {

TPendingFileFormat::TPendingFileFormat(TGW_SaveType type, std::string reason) : FReason(std::move(reason)) {
  Ftypename = "TPendingFileFormat";
  FfileFormat = type;
}

bool TPendingFileFormat::FileLoad(const std::string& /*fileName*/) {
  saveType().SetCode("");
  return false;
}

bool TPendingFileFormat::FileSave(const std::string& /*fileName*/) { return false; }

namespace {

bool IsDetectRequest(TGW_SaveType typ) { return typ == gw_fileNone || typ == gw_fileAny; }

// Exports write a listing of the configuration, not the configuration itself.
bool IsExport(TGW_SaveType typ) { return typ == gw_file2000CSV || typ == gw_fileSTCSV; }

// While alive, the CSV format's errors are also kept (the last one), its handler still
// hears every message.
class TCSVErrorCatch {
 public:
  explicit TCSVErrorCatch(TCSVFormat& f) : FFormat(f), FBefore(f.OnCSVNotify()) {
    f.SetOnCSVNotify([this](TCSVFormat* sender, std::int32_t typ, const std::string& mes1, const std::string& mes2,
                            std::int32_t& ret) {
      if (typ == csvnError) FLast = mes1;
      if (FBefore) FBefore(sender, typ, mes1, mes2, ret);
    });
  }
  ~TCSVErrorCatch() { FFormat.SetOnCSVNotify(std::move(FBefore)); }
  TCSVErrorCatch(const TCSVErrorCatch&) = delete;
  TCSVErrorCatch& operator=(const TCSVErrorCatch&) = delete;
  const std::string& Last() const { return FLast; }

 private:
  TCSVFormat& FFormat;
  TOnNotify FBefore;
  std::string FLast;
};

// Adds the history row of a save of the given type, then saves; the row is taken back
// when the save fails or throws.
template <typename TSave>
bool SaveWithHistoryRow(TGWSetupData& doc, TGW_SaveType typ, const TSave& save) {
  TFileSaveHistoryData before;
  before.CopyData(*doc.saveHistory);
  const TGW_SaveType beforeType = doc.saveHistory->ftyp();
  const auto takeBack = [&] {
    doc.saveHistory->CopyData(before);
    doc.saveHistory->Setftyp(beforeType);
  };
  doc.saveHistory->Setftyp(typ);
  doc.saveHistory->Setcode(doc.product()->code());
  if (!doc.saveHistory->settings()) doc.saveHistory->Setsettings(&TSettings::Instance());
  bool ok = false;
  try {
    doc.saveHistory->AddNew();
    ok = save();
  } catch (...) {
    takeBack();
    throw;
  }
  if (!ok) takeBack();
  return ok;
}

}  // namespace

TConfLoaderSaver::TConfLoaderSaver() {
  FunknownFormat = std::make_unique<TFileFormat>();
  // The BIN image, the setup archive and the XML configuration plug in here.
  const TXMLFormatRegistration& xml = XMLFormatRegistration();
  if (xml.make)
    FKalvexXML = xml.make();
  else
    FKalvexXML = std::make_unique<TPendingFileFormat>(gw_fileXML, "XML configurations are not supported yet");
  FcsvFormat = std::make_unique<TCSVFileFormat>();
  Fcsv2000Format = std::make_unique<TCSV2000FileFormat>();
  FcsvSTFormat = std::make_unique<TCSVSTFileFormat>();
  FbinFormat = std::make_unique<TBINFileFormat>();
  FtarxzFormat = std::make_unique<TTarXzFileFormat>();
  FbinFormat->SetcsvFormat(FcsvFormat.get());
  if (xml.make && xml.binPart) FbinFormat->SetXMLPart(xml.binPart(*FKalvexXML));
  FtarxzFormat->SetcsvFormat(FcsvFormat.get());
  FtarxzFormat->SetbinFormat(FbinFormat.get());
  if (xml.make) FtarxzFormat->SetKalvexXML(FKalvexXML.get());
  // The archive's CSV is read before its BIN image.
  FtarxzFormat->SetbaseConfType(gw_fileCSV);
}

TConfLoaderSaver::~TConfLoaderSaver() {
  FunknownFormat.reset();
  FKalvexXML.reset();
  FcsvFormat.reset();
  Fcsv2000Format.reset();
  FcsvSTFormat.reset();
  FbinFormat.reset();
  FtarxzFormat.reset();
}

void TConfLoaderSaver::SetGWSetup(TGWSetupData* doc) {
  FZXTData = doc;
  for (TFileFormat* f : std::array<TFileFormat*, 6>{FKalvexXML.get(), FcsvFormat.get(), Fcsv2000Format.get(),
                                                     FcsvSTFormat.get(), FbinFormat.get(), FtarxzFormat.get()})
    f->SetGWSetup(doc);
}

TGW_SaveType TConfLoaderSaver::typeFromExtension(const std::string& fname) {
  const bool tmp = fname.size() >= 4 && fname.ends_with(".tmp");
  for (TGW_SaveType t : {gw_fileCSV, gw_fileBIN, gw_fileTARXZ, gw_fileXML}) {
    const std::string tail = std::string(SaveTypeExtensions[t]) + (tmp ? ".tmp" : "");
    if (fname.ends_with(tail)) return t;
  }
  return gw_fileAny;
}

TGW_SaveType TConfLoaderSaver::typeFromFingerprint(const std::string& fname) {
  // Only a regular file is probed: a pipe gives its bytes once, and they are the format's
  // (opening it is not even tried, a writer would take the probe for its reader).
  struct stat st {};
  if (::stat(fname.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return gw_fileAny;
  // Not blocking, should the name have become a pipe since.
  const int fd = ::open(fname.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Error("Cannot open the file \"" + fname + "\": " + std::strerror(errno));
  std::array<std::uint8_t, TCSV2000Format::FingerprintSize> buf{};
  std::size_t got = 0;
  while (got < buf.size()) {
    const ssize_t r = ::read(fd, buf.data() + got, buf.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) break;
    if (r < 0) {
      const int err = errno;
      ::close(fd);
      throw Error("Cannot read the file \"" + fname + "\": " + std::strerror(err));
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  return TCSV2000Format::isValidFingerprint(buf.data(), got) ? gw_file2000CSV : gw_fileAny;
}

TGW_SaveType TConfLoaderSaver::detectType(const std::string& fname) {
  const TGW_SaveType t = typeFromFingerprint(fname);
  return t == gw_file2000CSV ? t : typeFromExtension(fname);
}

TFileFormat& TConfLoaderSaver::formatForType(TGW_SaveType typ) {
  switch (typ) {
    case gw_fileCSV:
      FcsvFormat->SetEncoding(TEncoding::ANSI());
      return *FcsvFormat;
    case gw_fileCSV_UTF8:
      FcsvFormat->SetEncoding(TEncoding::UTF8());
      return *FcsvFormat;
    case gw_fileBIN: return *FbinFormat;
    case gw_fileTARXZ: return *FtarxzFormat;
    case gw_file2000CSV: return *Fcsv2000Format;
    case gw_fileXML: return *FKalvexXML;
    case gw_fileSTCSV: return *FcsvSTFormat;
    default: return *FunknownFormat;
  }
}

bool TConfLoaderSaver::canLoadType(TGW_SaveType typ) const {
  return typ == gw_fileCSV || typ == gw_fileCSV_UTF8 || typ == gw_file2000CSV || typ == gw_fileBIN ||
         typ == gw_fileTARXZ ||
         (typ == gw_fileXML && !dynamic_cast<const TPendingFileFormat*>(FKalvexXML.get()));
}

bool TConfLoaderSaver::canSaveType(TGW_SaveType typ) const { return canLoadType(typ) || typ == gw_fileSTCSV; }

std::string TConfLoaderSaver::FormatError(const TFileFormat& f, TGW_SaveType typ, const std::string& fname) const {
  if (const auto* p = dynamic_cast<const TPendingFileFormat*>(&f)) return fname + ": " + p->Reason();
  if (&f == FunknownFormat.get())
    return fname + ": unknown file type (the name should end in .csv, .bin, .tar.xz or .xml)";
  if (typ == gw_file2000CSV) return Fcsv2000Format->LastError();
  if (typ == gw_fileSTCSV) return FcsvSTFormat->LastError();
  if (typ == gw_fileBIN && !FbinFormat->LastError().empty()) return fname + ": " + FbinFormat->LastError();
  if (typ == gw_fileTARXZ && !FtarxzFormat->LastError().empty()) return fname + ": " + FtarxzFormat->LastError();
  if (typ == gw_fileXML && XMLFormatRegistration().lastError) {
    const std::string why = XMLFormatRegistration().lastError(f);
    if (!why.empty()) return fname + ": " + why;
  }
  return {};
}

bool TConfLoaderSaver::Load(const std::string& fname) {
  TGW_SaveType typ = gw_fileAny;
  return Load(fname, typ);
}

bool TConfLoaderSaver::Load(const std::string& fname, TGW_SaveType& typ) {
  FLastError.clear();
  if (IsDetectRequest(typ)) typ = detectType(fname);
  TFileFormat& f = formatForType(typ);
  FFileFormat = &f;
  // A file that no format reads leaves the document as it was, its history included.
  if (!FZXTData || !canLoadType(typ)) {
    FLastError = FZXTData ? FormatError(f, typ, fname) : "no configuration to load into";
    return false;
  }
  FZXTData->saveHistory->Setftyp(typ);
  TCSVErrorCatch caught(*FcsvFormat);
  const TXMLFormatRegistration& xml = XMLFormatRegistration();
  // An XML file opened here is a configuration of its own, not only a parsed document.
  const bool ok = typ == gw_fileXML && xml.loadConf && !dynamic_cast<TPendingFileFormat*>(&f) ? xml.loadConf(f, fname)
                                                                                               : f.FileLoad(fname);
  if (!ok) {
    FLastError = FormatError(f, typ, fname);
    if (FLastError.empty()) FLastError = caught.Last();
    return false;
  }
  // A SCADA list whose rows did not all fit is loaded; the caller hears what was left out.
  if (typ == gw_file2000CSV) FLastError = Fcsv2000Format->LastError();
  if (typ == gw_fileTARXZ) FLastError = FtarxzFormat->LastError();
  AfterLoad(typ);
  return true;
}

bool TConfLoaderSaver::LoadCSVLines(TGW_SaveType typ) {
  FLastError.clear();
  if (typ != gw_fileCSV && typ != gw_fileCSV_UTF8) {
    FLastError = "only CSV lines can be loaded";
    return false;
  }
  if (!FZXTData) {
    FLastError = "no configuration to load into";
    return false;
  }
  FFileFormat = FcsvFormat.get();
  FZXTData->saveHistory->Setftyp(typ);
  // The lines keep the encoding the format read them in.
  if (!FcsvFormat->loadCSVConf(FcsvFormat->CSVStringList())) return false;
  AfterLoad(typ);
  return true;
}

void TConfLoaderSaver::AfterLoad(TGW_SaveType typ) {
  FZXTData->findRemoveAllSpecial(true, true, true);
  FZXTData->preload61850Files();
  // Only a load that replaced the configuration leaves it saved: the XML file is only
  // parsed, and the SCADA list adds to what was there (a list of no rows adds nothing).
  if (typ == gw_file2000CSV) {
    if (Fcsv2000Format->Imported()) FZXTData->confChange(true);
  } else if (typ != gw_fileXML || XMLFormatRegistration().loadConf) {
    FZXTData->confSaved();
  }
}

bool TConfLoaderSaver::GetConfProductCode(const std::string& fname, std::string& code, TGW_SaveType& typ) {
  FLastError.clear();
  if (IsDetectRequest(typ)) typ = detectType(fname);
  TFileFormat& f = formatForType(typ);
  const bool ok = f.LoadInfo(fname);
  code = f.saveType().code();
  if (!ok) FLastError = FormatError(f, typ, fname);
  return ok;
}

std::string TConfLoaderSaver::NoProductReason(TGW_SaveType typ) const {
  if (typ != gw_fileBIN) return "the file names no product";
  // An image names its product in its XML part only.
  return FbinFormat->InfoHadXMLPart() ? "the image's XML part names no product (it is damaged or holds no product code)"
                                      : "the image names no product (it has no XML part)";
}

bool TConfLoaderSaver::LoadwPC(const std::string& fname, const std::string& defCode) {
  TGW_SaveType typ = gw_fileAny;
  std::string code;
  // The code read of an image takes its header into the general settings: a file the load
  // then refuses must not leave them changed.
  std::unique_ptr<TGeneralConf> general;
  if (FZXTData && FZXTData->GeneralConf) general = std::make_unique<TGeneralConf>(FZXTData->GeneralConf.get());
  if (GetConfProductCode(fname, code, typ)) {
    if (!FZXTData) return false;
    TProductConfSettings& product = *FZXTData->product();
    const std::string before = product.code();
    product.SetCode(code);
    if (!product.isValidCode()) product.SetCode(defCode);
    const bool ok = Load(fname, typ);
    // A refused file leaves the product as it was too.
    if (!ok) {
      product.SetCode(before);
      if (general && typ == gw_fileBIN) {
        general->SetonSetupVerChange(FZXTData->GeneralConf->onSetupVerChange());
        FZXTData->GeneralConf = std::move(general);
      }
    }
    return ok;
  }
  if (typ == gw_file2000CSV) return Load(fname, typ);
  return false;
}

bool TConfLoaderSaver::Save(const std::string& fname) {
  TGW_SaveType typ = gw_fileAny;
  return Save(fname, typ);
}

bool TConfLoaderSaver::Save(const std::string& fname, TGW_SaveType& typ) {
  FLastError.clear();
  if (IsDetectRequest(typ)) typ = typeFromExtension(fname);
  TFileFormat& f = formatForType(typ);
  FFileFormat = &f;
  if (!FZXTData || !canSaveType(typ)) {
    FLastError = FZXTData ? FormatError(f, typ, fname) : "no configuration to save";
    return false;
  }
  TGWSetupData& doc = *FZXTData;
  bool ok = false;
  std::string csvError;
  {
    TCSVErrorCatch caught(*FcsvFormat);
    TSaveBracket bracket(doc);
    // The new row is part of the file written; it stays only when the file was written.
    ok = SaveWithHistoryRow(doc, typ, [&] { return f.FileSave(fname); });
    csvError = caught.Last();
  }
  if (!ok) {
    FLastError = FormatError(f, typ, fname);
    if (FLastError.empty()) FLastError = csvError;
    return false;
  }
  // An export leaves the configuration's own changes unsaved; it tells of names it
  // could not write as they are.
  if (IsExport(typ)) {
    FLastError = FormatError(f, typ, fname);
  } else {
    // An archive tells of SCL files it could not take in.
    if (typ == gw_fileTARXZ) FLastError = FtarxzFormat->LastError();
    // The XML tells what it has no place for.
    if (typ == gw_fileXML && XMLFormatRegistration().saveWarnings)
      for (const std::string& w : XMLFormatRegistration().saveWarnings(f))
        FLastError += (FLastError.empty() ? "" : "\r\n") + w;
    doc.confSaved();
  }
  return true;
}

bool TConfLoaderSaver::LoadCOM(const std::uint16_t* arrayP, std::int32_t length) {
  FLastError.clear();
  if (!FZXTData) {
    FLastError = "no configuration to load into";
    return false;
  }
  const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // A damaged transfer leaves the configuration as it was.
  const bool ok = FbinFormat->LoadImage(arrayP, n);
  if (!ok) FLastError = FbinFormat->LastError();
  return ok;
}

bool TConfLoaderSaver::SaveCOM(std::unique_ptr<std::uint16_t[]>& arrayP, std::int32_t& Size,
                               std::int32_t MakeSetupVer, bool writeGWPart) {
  FLastError.clear();
  if (!FZXTData) {
    FLastError = "no configuration to save";
    return false;
  }
  TGWSetupData& doc = *FZXTData;
  // The history row stays only with an image made.
  std::vector<std::uint16_t> image;
  const bool ok =
      SaveWithHistoryRow(doc, gw_fileBIN, [&] { return FbinFormat->ObjectsToArray(image, MakeSetupVer, writeGWPart); });
  if (!ok) {
    FLastError = FbinFormat->LastError();
    return false;
  }
  arrayP = std::make_unique<std::uint16_t[]>(image.size());
  std::copy(image.begin(), image.end(), arrayP.get());
  Size = static_cast<std::int32_t>(image.size());
  return true;
}

bool TConfLoaderSaver::CreateXML() {
  if (!FZXTData) return false;
  TSaveBracket bracket(*FZXTData);
  if (const auto* p = dynamic_cast<const TPendingFileFormat*>(FKalvexXML.get())) {
    FLastError = p->Reason();
    return false;
  }
  const TXMLFormatRegistration& xml = XMLFormatRegistration();
  FLastError.clear();
  return xml.createXml ? xml.createXml(*FKalvexXML) : false;
}

const TProductConfSettings& TConfLoaderSaver::setupProductFromConf() const {
  const TProductConfSettings& csvP = FcsvFormat->saveType();
  const TProductConfSettings& xmlP = FKalvexXML->saveType();
  const TProductConfSettings& tarP = FtarxzFormat->saveType();
  const auto unusable = [](const TProductConfSettings& p) {
    return p.baseForm() == svNone || p.baseForm() == svUnknown;
  };
  const TProductConfSettings& first = unusable(xmlP) || xmlP.code() == csvP.code() ? csvP : xmlP;
  if (unusable(tarP)) return first;
  return csvP.code() != tarP.code() ? tarP : first;
}

std::string TConfLoaderSaver::setupTypeFromConf() const { return setupProductFromConf().code(); }

TGWSetupDataFile::TGWSetupDataFile(const TGWSetupSettings* settings)
    : TGWSetupData(settings), FLS(std::make_unique<TConfLoaderSaver>()) {
  FLS->SetGWSetup(this);
}

TGWSetupDataFile::~TGWSetupDataFile() { FLS.reset(); }

bool TGWSetupDataFile::FileLoad(const std::string& fname, bool initDef) {
  if (initDef) {
    TGW_SaveType typ = gw_fileAny;
    std::string code;
    if (FLS->GetConfProductCode(fname, code, typ)) product()->SetCode(code);
    loadCSVDefaults();
  }
  return FLS->Load(fname);
}

bool TGWSetupDataFile::FileSave(const std::string& fname) { return FLS->Save(fname); }

bool TGWSetupDataFile::loadCSVDefaults() { return FLS->csv().FileLoad(TCSVFileFormat::DefaultsName); }

bool TGWSetupDataFile::reCreateXml() { return false; }

}  // namespace gw
