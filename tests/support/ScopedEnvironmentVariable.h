// An environment variable set or cleared for the life of the object. The value it had before,
// or its absence, comes back when the scope ends, however it ends: a failed ASSERT returns
// early from the test body or SetUp, and the next test in the process must not inherit the
// variable.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace ostrevan::testsupport {

#ifdef _WIN32
// The runtime's own calls, which keep its copy and the process's environment in step; an
// empty value removes the variable.
inline int setenv(const char* name, const char* value, int) {
    return ::_putenv_s(name, value);
}
inline int unsetenv(const char* name) {
    return ::_putenv_s(name, "");
}
#else
using ::setenv;
using ::unsetenv;
#endif

class ScopedEnvironmentVariable {
public:
    // Only remembers the variable; Set or Clear change it.
    explicit ScopedEnvironmentVariable(std::string name) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
    }
    ScopedEnvironmentVariable(std::string name, const std::string& value)
        : ScopedEnvironmentVariable(std::move(name)) {
        Set(value);
    }
    ~ScopedEnvironmentVariable() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

    // Throws when the variable cannot be set, which fails the test that needed it.
    void Set(const std::string& value) {
        if (setenv(name_.c_str(), value.c_str(), 1) != 0) {
            throw std::system_error(errno, std::generic_category(), "setenv " + name_);
        }
    }
    void Clear() {
        if (unsetenv(name_.c_str()) != 0) {
            throw std::system_error(errno, std::generic_category(), "unsetenv " + name_);
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace ostrevan::testsupport
