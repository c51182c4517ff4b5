// Batch scripts (".pvs"): the magic "PVS ", the number of records as a little-endian word, then
// the action records back to back, each exactly its size word long. Scripts are outside input:
// every record is checked before it is kept.
#pragma once
#include "libs/GCL/GString.h"
#include "manage/batch/BatchAction.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ScriptReadResult {
    Done,
    CannotOpen,
    NotScript, // the first four bytes are not the magic; the list was left alone
    Damaged,   // cut short or holding a record we refuse; the records before it were kept
};

// Whether the record (length bytes, its size word included) is one the program can hold and run:
// a built-in kind at its size with values in the parameters dialog's ranges, an effect record of
// an effect that exists with exactly its block's size and entries of known kinds inside it, texts
// terminated, blend mode at most 18 and transparency at most 99, or another kind of a sane size.
bool batchRecordIsSound(const uint8_t* record, std::size_t length);

// Replaces actions with the script's records (when it starts with the magic). Effect records get
// byte 9 cleared and their entry names and integer ranges from the running effect.
ScriptReadResult readBatchScript(const uint8_t* data, std::size_t length, std::vector<BatchAction>& actions);
ScriptReadResult readBatchScriptFile(const std::string& path, std::vector<BatchAction>& actions);

// The script's bytes: effect records with the effect id and a zero byte 9 from the running
// effect's block, everything else as held.
std::vector<uint8_t> batchScriptBytes(const std::vector<BatchAction>& actions);
// Writes the script beside the target and puts it in place only when whole; false leaves an
// existing file as it was.
bool writeBatchScriptFile(const std::string& path, const std::vector<BatchAction>& actions);

// The list text of an action: the effect's name, the built-in kind's text, or "" for another kind.
GString batchActionName(const BatchAction& action);
// The text of a built-in kind (also the action tree's and the status line's), "" for other kinds.
GString batchKindText(int32_t kind);
