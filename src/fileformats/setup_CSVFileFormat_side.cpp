// The other uses of the CSV writer and reader: the formula editor's exchange file,
// device templates, the QBM built-in I/O text and the built-in default configurations.
#include "setup_CSVFileFormat.h"
#include "setup_data.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_resources.h"
#include "setup_saveHistoryData.h"

namespace gw {

// Reuses the common load and save code with narrowed section tables and temporary settings. An
// import cuts the full dispatch down to the sections it accepts, then hands ReadLines a callback
// that clears the old records. Exports set separators or the file version, run the writers and put
// the settings back through scope objects, also when a writer throws. The defaults take the
// ordinary load path, fed from a resource chosen by product. Separators, version and import port
// index are members of the format object, so these calls must not overlap on one object.
TCSVDispatch TCSVDispatch::Only(std::initializer_list<std::int32_t> ids) const {
  TCSVDispatch d{};
  for (std::int32_t id : ids)
    if (Has(id)) d.FRows[static_cast<std::size_t>(id)] = FRows[static_cast<std::size_t>(id)];
  return d;
}

// An id of 0, a negative one or one past the table gives a shared empty reader instead of an
// access outside FRows. Callers must therefore check that the reader they get is set.
const TCSVRowReader& TCSVDispatch::Row(std::int32_t id) const {
  static const TCSVRowReader none;
  return id > 0 && id < CSVSectionIdCount ? FRows[static_cast<std::size_t>(id)] : none;
}

// Replaces the row that was there. An id out of range, or csvs_Skip, is ignored without a report.
void TCSVDispatch::Set(std::int32_t id, TCSVRowReader read) {
  if (id > 0 && id < CSVSectionIdCount && id != csvs_Skip) FRows[static_cast<std::size_t>(id)] = std::move(read);
}

namespace {

// Sets both separators through their setters and gives them back, also after an
// exception: the remembered defaults then equal the values given back.
class TSeparatorScope {
 public:
  explicit TSeparatorScope(TCSVFormat& f) : Ff(f), Fdelimiter(f.deLimiter()), Fdecimal(f.decSeparator()) {}
  ~TSeparatorScope() {
    Ff.SetdeLimiter(Fdelimiter);
    Ff.SetdecSeparator(Fdecimal);
  }
  TSeparatorScope(const TSeparatorScope&) = delete;
  TSeparatorScope& operator=(const TSeparatorScope&) = delete;

 private:
  TCSVFormat& Ff;
  char Fdelimiter, Fdecimal;
};

// Swaps one character for the life of the scope. It keeps a reference, so the slot must outlive
// it.
class TDecimalScope {
 public:
  // Fbefore takes the old value in the initializer list, before the body overwrites the slot.
  TDecimalScope(char& slot, char now) : Fslot(slot), Fbefore(slot) { Fslot = now; }
  ~TDecimalScope() { Fslot = Fbefore; }
  TDecimalScope(const TDecimalScope&) = delete;
  TDecimalScope& operator=(const TDecimalScope&) = delete;

 private:
  char& Fslot;
  char Fbefore;
};

}  // namespace

bool TCSVFormat::saveCSVConfForQX(TStrings& csvString) {
  // Declared ahead of the setter calls, so it remembers the separators in use before '.' and ';'
  // replace them.
  TSeparatorScope separators(*this);
  const TCSVFlagScope keep(FkeepHeaders);
  SetdecSeparator('.');
  SetdeLimiter(';');
  return saveCSVConf(csvString, false, 0);
}

bool TCSVFormat::loadCSVFormulaImport(const TStrings& csvString) {
  return RunLoad([&] {
    TSeparatorScope separators(*this);
    TGWSetupData* doc = FZXTData;
    if (!doc) return false;
    // Narrowed once and kept for later imports. Lines of other sections find no reader in it, so
    // they leave the document alone.
    static const TCSVDispatch formulasOnly = CSVFullLoadDispatch().Only({csvs_Formula});
    // The formulas go only once the first line is accepted: a refused file leaves them.
    return ReadLines(csvString, formulasOnly, [doc] { doc->RemoveAllFormulasS(); });
  });
}

bool TCSVFormat::loadCSVConfImport(const TStrings& csvString) {
  return RunLoad([&] {
    TSeparatorScope separators(*this);
    TGWSetupData* doc = FZXTData;
    if (!doc) return false;
    // This table outlives the call that builds it, so the port reader stored in it must not
    // capture doc or this. It captures just the reader function and gets the document from the
    // format object it is passed.
    static const TCSVDispatch importDispatch = [] {
      const TCSVDispatch& full = CSVFullLoadDispatch();
      TCSVDispatch d = full.Only({csvs_ZRKFilter, csvs_PortTCPIP, csvs_Device, csvs_61850ReportControl,
                                  csvs_Object, csvs_Formula, csvs_ZRKAdditionalInfo, csvs_ZRKXASockets,
                                  csvs_QBMIO, csvs_QBM2IO, csvs_VUVIO, csvs_SLObjects, csvs_PortIEC104Params,
                                  csvs_61850Device});
      // Port rows overwrite the document's ports in order.
      if (const auto* read = std::get_if<TCSVPortReader>(&full.Row(csvs_Port)); read && *read) {
        d.Set(csvs_Port, TCSVLineReader{[read = *read](TCSVFormat& f) {
          TGWSetupData& doc = *f.GWSetup();
          if (doc.PortCount() >= doc.PortHardLimit()) return;
          // With two ports and room for more, the first two rows fill items 0 and 1; the third has
          // index 2, which is not below the count of 2, so a port is added before it is read.
          if (f.FImportPortIndex >= doc.PortCount()) doc.AddPortsPS(nullptr, -1, 1);
          read(f, *doc.PortList->Items(f.FImportPortIndex));
          ++f.FImportPortIndex;
        }});
      }
      return d;
    }();
    // The index lives in the format object and would otherwise carry on from the previous import.
    FImportPortIndex = 0;
    // Devices and formulas go only once the first line is accepted.
    return ReadLines(csvString, importDispatch, [doc] {
      // Ports are not removed here, because the port rows write over them in place.
      doc->RemoveAllDevicesS();
      doc->RemoveAllFormulasS();
    });
  });
}

void TCSVFormat::saveCSVTemplate(TStrings& csvString, const std::string& portCreate) {
  const std::int32_t versionBefore = SaveCSVVersion;
  // Holds a reference to SaveCSVVersion, so the old value returns on every way out, the early
  // return included.
  struct TVersionScope {
    std::int32_t& slot;
    std::int32_t before;
    ~TVersionScope() { slot = before; }
  } version{SaveCSVVersion, versionBefore};
  if (!FZXTData) return;
  // A minimum version of 0 or less leaves the current save version in force.
  if (Fminver > 0) SaveCSVVersion = FconfFileVer = minAllowedCSVVersion(Fminver);
  WriteTemplateSections(csvString, portCreate);
}

void TCSVFormat::WriteTemplateSections(TStrings& csvString, const std::string& portCreate) {
  FprogressReport.start();
  if (!FZXTData) return;
  csvString.clear();
  TCSVWriteContext ctx;
  // Travels to the writers in the context; the port writer needs it to choose its keyword.
  ctx.portCreate = portCreate;
  WriteFileLines(csvString, CSVTemplateSections(), ctx);
  FprogressReport.done();
}

void TCSVFormat::GetQBMIOSectionCSV(TStrings& csvString, char delimiter) {
  csvString.clear();
  if (!FZXTData) return;
  const char delimiterBefore = FdeLimiter;
  const std::string escapeBefore = DateEscapeSt;
  // Puts the fields back directly, just as they are set below, without going through the separator
  // setters.
  struct TRestore {
    TCSVFormat& f;
    char delimiter;
    std::string escape;
    ~TRestore() {
      f.FdeLimiter = delimiter;
      f.DateEscapeSt = escape;
    }
  } restore{*this, delimiterBefore, escapeBefore};
  FdeLimiter = delimiter;
  DateEscapeSt.clear();
  TDecimalScope decimal(csvFormatSettings.DecimalSeparator, FdecSeparator);
  // Drops cells left from an earlier row, which could otherwise end up in the first line written.
  csvRow.clear();
  const TCSVWriteContext ctx;
  for (const TCSVWriterRow& r : CSVFullSaveSections())
    if ((r.id == csvs_QBMIO || r.id == csvs_QBM2IO) && r.write) r.write(*this, csvString, ctx);
}

// ---------------------------------------------------------------------------------------
// The built-in default configurations

std::string TCSVFormat::DefaultConfResourceType(TForm_SetupVer baseForm) {
  switch (baseForm) {
    case svQB5:
      return "CONFFILEQB5";
    case svVU6:
      return "CONFFILEQB6";
    case svVU6e:
    case svQB7:
      return "CONFFILEQB6E";
    case svZRK_A:
    case svZRK_XA:
      return "CONFFILEZRKA";
    case svQBMC:
    case svQBM:
      return "QBM";
    case svVUV:
      return "CONFFILESLC";
    case svHLG:
      return "CONFFILEHLG";
    // A form not listed shares the resource type of svVU6.
    default:
      return "CONFFILEQB6";
  }
}

std::string TCSVFormat::DefaultConfResourceName(TForm_SetupVer baseForm, std::uint8_t com4) {
  // COM4 matters for svHLG alone: with 2 the name is DEFAULTSCOM4X2_CSV, looked up under type
  // CONFFILEHLG. Other values, and other forms, use DEFAULTS_CSV.
  if (baseForm == svHLG) {
    if (com4 == 1) return "DEFAULTSCOM4_CSV";
    if (com4 == 2) return "DEFAULTSCOM4X2_CSV";
  }
  return "DEFAULTS_CSV";
}

void TCSVFormat::LoadDefaultLines(TStrings& list) const {
  // Cleared first, so without a document the caller gets an empty list and not its old lines.
  list.clear();
  if (!FZXTData) return;
  const TProductConfSettings& product = *FZXTData->product();
  LoadResourceLines(DefaultConfResourceName(product.baseForm(), product.COM4()),
                    DefaultConfResourceType(product.baseForm()), list);
}

bool TCSVFormat::LoadDefaults() {
  if (!FZXTData) return false;
  TGWSetupData& doc = *FZXTData;
  const TProductConfSettings& product = *doc.product();
  const std::string name = DefaultConfResourceName(product.baseForm(), product.COM4());
  const std::string type = DefaultConfResourceType(product.baseForm());
  // Checked before the document is touched: a missing resource throws and leaves the configuration
  // as it was.
  if (!ResourceExists(name, type)) throw Error("Resource " + name + " of type " + type + " not found");
  SetUseSystemDelimiters(true);
  const TCSVFlagScope loading(FLoadingDefault);
  TStrings lines;
  LoadDefaultLines(lines);
  // Must come before the load, since the lines read next are meant to land on top of the initial
  // values.
  doc.initDefaults();
  const bool ok = loadCSVConf(lines);
  // Runs after the load, so that the values just read become the defaults.
  doc.setDefaultsFromCurrentConf();
  doc.saveHistory->ClearAndFree();
  return ok;
}

}  // namespace gw
