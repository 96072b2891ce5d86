// The shared library exports the TRX_ functions by their plain C names and
// hides everything else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Loads the built shared library at run time and calls its functions through pointers looked up by
// name, as a plain C caller would. SetUp opens a handle for each test, Symbol turns a name into a
// typed pointer, and TearDown closes the handle, so no pointer may be kept past its test.
class TrxSharedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the library's undefined functions during the load, so a missing one
        // fails here with the dlerror text and not in a later call.
        m_lib = dlopen(IZAV_BUILD_DIR "/lib/libZEV_Translate.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
    }
    void TearDown() override {
        if (m_lib)
            dlclose(m_lib);
    }
    // dlsym knows no types: F must match the exported signature exactly.
    template <class F> F* Symbol(const char* name) {
        return reinterpret_cast<F*>(dlsym(m_lib, name));
    }
    void* m_lib = nullptr;
};

TEST_F(TrxSharedLibrary, ExportsTheConversionsAndTheirState) {
    for (const char* name :
         {"TRX_ZEV2XML_V_1_0", "TRX_ZEV2XML_V_2_0", "TRX_ZEV2XML_V_3_0", "TRX_XML2ZEV",
          "TRX_GetLastError", "TRX_GetJobName", "TRX_GetProgress", "TRX_FreeString"})
        EXPECT_NE(dlsym(m_lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(m_lib, "_Z13TranslateAppv"), nullptr); // internal classes stay hidden
}

TEST_F(TrxSharedLibrary, AMissingFileThroughTheLibrary) {
    auto* convert =
        Symbol<unsigned char(const char*, const char*, const char*)>("TRX_ZEV2XML_V_2_0");
    auto* lastError = Symbol<char*()>("TRX_GetLastError");
    auto* freeString = Symbol<void(char*)>("TRX_FreeString");
    auto* progress = Symbol<int32_t()>("TRX_GetProgress");
    ASSERT_TRUE(convert && lastError && freeString && progress);
    EXPECT_EQ(convert("/nonexistent/in.zev", "/nonexistent/out.xml", "LZK1700"), 0);
    char* text = lastError();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "Error 002: Could not open the given ZEV file!");
    // The std::string above was a copy; the text itself goes back through the library's own
    // release function.
    freeString(text);
    EXPECT_EQ(progress(), 0);
}

} // namespace
