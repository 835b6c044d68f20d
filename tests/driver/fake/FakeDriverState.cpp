/*
 * Holds the script the fakes answer from, their recorded calls and their load and unload events,
 * in file-level state shared by the C entry points the fakes call and the fake:: functions the
 * tests call. Fake_Record runs the hook before storing the call, and a fake reads its script only
 * afterwards.
 */
#include "FakeDriverState.h"

#include <algorithm>
#include <utility>

namespace {

FakeScript script;
std::vector<FakeCall> calls;
std::vector<std::string> events;
std::function<void(const FakeCall&)> callHook;

} // namespace

extern "C" {

const FakeScript* Fake_Script() {
    return &script;
}

void Fake_Record(const FakeCall* call) {
    if (callHook) {
        callHook(*call);
    }
    calls.push_back(*call);
}

void Fake_Event(const char* what, const char* library) {
    events.push_back(std::string(what) + " " + library);
}

} // extern "C"

namespace fake {

// Leaves callHook in place, so a hook set before Reset still runs.
void Reset() {
    script = FakeScript{};
    script.InitHandle = 0x1234;
    calls.clear();
    events.clear();
}

FakeScript& Script() {
    return script;
}

// Returns a copy, which later calls do not change.
std::vector<FakeCall> Calls() {
    return calls;
}

std::vector<FakeCall> CallsOf(int operation) {
    std::vector<FakeCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [operation](const FakeCall& call) { return call.Operation == operation; });
    return found;
}

std::vector<std::string> Events() {
    return events;
}

void SetCallHook(std::function<void(const FakeCall&)> hook) {
    callHook = std::move(hook);
}

} // namespace fake
