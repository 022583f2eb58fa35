/*
 * Fails a parameterised test's case when a sibling case has already skipped in the same run.
 * RecordSkippedCase splits the running case's full name into test and case, stores the reason,
 * then gathers what the test's cases have stored. That store is a folder with one file per case,
 * or a static map when no folder is named. The case's own entry is dropped, and if others remain a
 * gtest failure lists them.
 */
#include "support/skipped_cases.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace pelmar::testing {
namespace {

// A name of the folder's files: the characters a file name may hold.
std::string FileName(const std::string& text) {
  std::string name;
  // The cast matters: isalnum is undefined for a negative char. "Each/Names.Masked" becomes
  // "Each_Names_Masked", so no slash adds a folder level.
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace

void RecordSkippedCase(const std::string& why) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return;
  // A parameterised test's cases are named "Test/Case": the test is the part
  // before the parameter.
  const std::string full_name = info->name();
  const size_t slash = full_name.find('/');
  // Without a slash, substr gets npos and keeps the whole name.
  const std::string test = std::string(info->test_suite_name()) + "." + full_name.substr(0, slash);
  const std::string this_case = std::string(info->test_suite_name()) + "." + full_name;
  const std::string name = slash == std::string::npos ? full_name : full_name.substr(slash + 1);
  std::map<std::string, std::string> skipped;  // the test's cases that skipped, and why
  const char* folder = std::getenv("PELMAR_SKIPPED_CASES");
  if (folder != nullptr && *folder != '\0') {
    namespace fs = std::filesystem;
    const fs::path cases = fs::path(folder) / FileName(test);
    std::error_code error;
    fs::create_directories(cases, error);
    // The temporary stream closes at the semicolon, so the reason is on disk before the folder is
    // listed.
    std::ofstream(cases / FileName(name)) << why;
    for (const fs::directory_entry& entry : fs::directory_iterator(cases, error)) {
      std::ifstream in(entry.path());
      skipped[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A case run again in the same folder must not count itself as another.
    skipped.erase(FileName(name));
  } else {
    static std::map<std::string, std::map<std::string, std::string>> in_process;
    in_process[test][name] = why;
    skipped = in_process[test];
    skipped.erase(name);
  }
  if (skipped.empty()) return;
  std::string others;
  for (const auto& [other, other_why] : skipped) others += "\n  " + other + ": " + other_why;
  ADD_FAILURE() << this_case << " skips, and other cases of " << test
                << " skipped in this run too; a skip is for the odd case, not a way for the test "
                   "to pass:"
                << others;
}

}  // namespace pelmar::testing
