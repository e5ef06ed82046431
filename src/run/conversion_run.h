#pragma once
// The conversion run: opens the input (and in convert mode the output),
// then per record clears the record, reads it, projects it, filters and
// writes it, or in browse mode waits for "Weiter"/"Stop"; then counts.
// Further inputs follow the first into the same output, and the stages of
// a list (filters, duplicates, sorting) sit between reading and writing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/poi_record.h"
#include "run/list_stages.h"
#include "run/run_host.h"
#include "run/run_settings.h"

namespace poi {

class ConversionRun {
 public:
  explicit ConversionRun(RunHost& host) : host_(host) {}

  // The run. Returns when it has ended; a failure passes out of it as a
  // PoiError, after the files have been released and the lines written so
  // far have reached the output.
  void Start();

  // "Weiter" and "Stop".
  void Next() { state_.NextFlag = true; }
  void Stop() {
    state_.StopFlag = true;
    state_.NextFlag = true;
  }

  bool InProgress() const { return inProgress_; }

  RunState& state() { return state_; }
  const RunState& state() const { return state_; }
  PoiRecord& record() { return record_; }
  const PoiRecord& record() const { return record_; }
  // What the last run skipped or replaced, and its warnings.
  const RunNotes& notes() const { return notes_; }
  // Where the front end hears of the first warning of each kind; none by
  // default.
  void SetWarningSink(WarningSink* sink) { notes_.SetSink(sink); }

  // Where the run is now, for a warning's report: the number of the record
  // being handled in its input (0 outside a record) and the reader's line
  // (0 when the format has none).
  std::int64_t currentRecord() const {
    return inStep_ ? std::int64_t{state_.RecordCount} - recordsBefore_ + 1 : 0;
  }
  std::uint64_t currentLine() const { return reader_ ? reader_->LineNumber() : 0; }
  // The input being read, or the last one read.
  const std::string& currentInput() const { return inputs_.at(inputIndex_); }

  // Where the last failure arose: the number of the record being handled
  // in its input, 0 when it arose outside a record (opening, closing), and
  // for text input the number of the last line read, 0 otherwise.
  std::int64_t failedRecord() const { return failedRecord_; }
  std::uint64_t failedLine() const { return failedLine_; }

  // The bytes of the input files read so far, as they lie on disk (packed
  // or not), over every input of this run object's runs; for a progress by
  // bytes. Standard input counts too. Asked on the run's own thread.
  std::uint64_t bytesRead() const { return input_.fileBytesRead(); }

  // Every input in order, and the records read from each.
  const std::vector<std::string>& inputs() const { return inputs_; }
  const std::vector<std::int64_t>& recordsPerInput() const { return recordsPerInput_; }
  // The records that --dedupe dropped; those that a filter or --region
  // dropped are the state's DeletedCount.
  std::int64_t duplicates() const { return duplicates_; }

 private:
  // The input of inputIndex_, its reader begun.
  void OpenInput(const RunSettings& settings);
  void CloseInput();
  // "enthält keine POIs": an input without a byte, or a document without a POI.
  void WarnNoRecords();
  // What the input read to its end did not give: the objects an option
  // would have taken, or any POI at all.
  void ReportInputEnd();
  void OpenOutputs(const RunSettings& settings);
  // The input's format from the name's choice and the first bytes.
  const FileFormat* IdentifiedFormat(const RunSettings& settings);
  void Loop();
  // One record: false when the input held no further record.
  bool Step();
  // The record read, through the stages of the list to the output, to the
  // sorter or to the file of --dropped.
  void Pass(const RunSettings& settings, double lon, double lat);
  void Drop(const RunSettings& settings, std::string_view reason);
  // The records the sorter holds, in their order, to the output.
  void WriteSorted(const RunSettings& settings);
  // Warns when degrees lie beyond ±180/±90.
  void CheckDegrees();
  void CloseFiles();
  void ReleaseFiles() noexcept;

  RunHost& host_;
  RunState state_;
  RunNotes notes_;
  PoiRecord record_;
  InputFile input_;
  OutputFile output_;
  std::unique_ptr<RecordReader> reader_;
  std::unique_ptr<RecordWriter> writer_;
  OutputFile droppedOutput_;
  std::unique_ptr<RecordWriter> droppedWriter_;
  std::unique_ptr<ListStages> lists_;
  std::vector<std::string> inputs_;
  std::size_t inputIndex_ = 0;
  std::vector<std::int64_t> recordsPerInput_;
  // The records of the inputs before the current one.
  std::int64_t recordsBefore_ = 0;
  std::int64_t duplicates_ = 0;
  // For the position in degrees of a record read in Mercator.
  PoiRecord degrees_;
  int progress_ = 0;
  bool inProgress_ = false;
  bool inStep_ = false;
  // Captured when the files are opened: a change of the file types during
  // a run must never meet a file opened for another format.
  RunMode mode_ = RunMode::Convert;
  const FileFormat* inputFormat_ = nullptr;
  bool inputEmpty_ = false;
  const FileFormat* outputFormat_ = nullptr;
  std::int64_t failedRecord_ = 0;
  std::uint64_t failedLine_ = 0;
};

}  // namespace poi
