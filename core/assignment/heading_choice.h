// Record 1 as the heading line, chosen or undone in the field assignment
// window while the source is open, and the signs that record 1 holds
// headings, so that the window can say so when the choice is off.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/assignment/assignment_history.h"
#include "core/read/conversion_source.h"
#include "core/items/text_list.h"

namespace mirn {

// Takes record 1 of the records read as the heading line (`heading` true),
// or gives the heading line back as record 1 (false); the other records move
// by one, and so do the records named in the report of characters CP932
// cannot hold. Nothing changes when the choice already stands, or when
// there is no record to take.
void SetHeadingTaken(ConversionSource& data, bool heading);

// Whether the fields of a record look like an address list's headings: one
// of them is a name an address book uses (名前, 住所, 電話, E-mail, the
// standard item names, ...), or there are two or more and every one is
// text, none empty, a number, a postal code or a phone number.
bool LooksLikeHeadings(const std::vector<std::string>& fields);

// Whether the fields of a heading line look like a record instead: no
// heading name among them, and one a number, a postal code or a phone
// number.
bool LooksLikeData(const std::vector<std::string>& fields);

// The fields of record 1 under the conversion mode's splitting rules
// (empty when there are no records), also of a source converted straight
// from its file.
std::vector<std::string> FirstRecordFields(const ConversionSource& data);

// The destination items the window opens with under the present choice:
// one per field of record 1 (held in `fields`), named by the headings when
// record 1 is the heading line.
void InitialItems(const ConversionSource& data, const TextList& fields, TextList& items);

// After the heading choice changed (`old_headings` are the headings before,
// empty when there were none), the items follow: an item whose name is the
// one the window gave its column under the old choice (the heading or the
// initial name) takes the one the new choice gives; names the user typed
// and every column stay.
void RenameItemsForHeadings(const std::vector<std::string>& old_headings,
                            const std::vector<std::string>& new_headings, TextList& items);

// An undo state of the window: its heading choice first, then the items.
AssignmentState StateWithHeading(bool heading, AssignmentState items);
bool HeadingOfState(const AssignmentState& state);
AssignmentState ItemsOfState(AssignmentState state);

}  // namespace mirn
