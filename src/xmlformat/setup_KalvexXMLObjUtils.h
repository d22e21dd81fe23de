#pragma once
// Small questions the object, filter and formula writers of the XML document ask of
// an object.
#include <cstdint>
#include <initializer_list>

namespace gw {

class Objekt;
class ObjektFrm;
class TGWSetupBaseData;

// A DI buffer is always 20 deep.
std::int32_t BufferDepth(std::uint8_t type, std::int32_t depth);
// The object's change filter is on, its type is one of types, and it is not a VHP-ready
// object of down sub-type 18.
bool NeedsChangeFilter(const Objekt& o, std::initializer_list<std::uint8_t> types);
bool NeedsDeadband(const TGWSetupBaseData& conf, const Objekt& o);
// builtIn: the object belongs to the built-in I/O, whose objects always carry flags.
bool HasNoFlags(const Objekt& o, bool builtIn);
// The first formula, in formula order, with that alarm number; none without one.
ObjektFrm* FindFormulaByAlarmNr(const TGWSetupBaseData& conf, std::int32_t n);
// Ascending id.
bool ObjectIdComparer(const Objekt* a, const Objekt* b);

}  // namespace gw
