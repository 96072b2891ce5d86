// The reader a load job runs: the network remote's VIZ reader for an opened
// configuration file, the import reader for a file made from an older
// binary configuration. The job and the progress window need the same five
// things of both, so both are seen through this one interface.
#pragma once

#include <functional>
#include <memory>

class IConfigDocument;

class ILoadReader {
public:
    virtual ~ILoadReader() = default;
    // Loads the document's file into the document; runs on the job's worker.
    virtual bool LoadArchitecture(IConfigDocument* document) = 0;
    // True while the load is in a step that must not be interrupted.
    virtual bool IsNoCancel() const = 0;
    // Asks the load to stop at its next check; safe from any thread.
    virtual void RequestCancel() = 0;
    // The load's progress in percent; read from the user-interface thread.
    virtual float GetProgressValue() const = 0;
    virtual void ResetProgressValue() = 0;
};

// Any factory with the reader's surface (LoadArchitecture, IsNoCancel,
// RequestCancel and a shared progress value) as a load reader.
template <class Factory> class CLoadReaderOf : public ILoadReader {
public:
    bool LoadArchitecture(IConfigDocument* document) override {
        return m_factory.LoadArchitecture(document);
    }
    bool IsNoCancel() const override { return m_factory.IsNoCancel(); }
    void RequestCancel() override { m_factory.RequestCancel(); }
    float GetProgressValue() const override { return Factory::GetProgressValue(); }
    void ResetProgressValue() override { Factory::ResetProgressValue(); }

private:
    Factory m_factory;
};

namespace izav {

using LoadReaderMaker = std::function<std::unique_ptr<ILoadReader>()>;

// A new VIZ reader (CFactoryRIV4100).
std::unique_ptr<ILoadReader> MakeVizLoadReader();

// A new import reader: CFactoryHJV, or what the maker installed with
// SetImportReaderMaker makes (tests; a null answer fails the load).
std::unique_ptr<ILoadReader> MakeImportLoadReader();
LoadReaderMaker SetImportReaderMaker(LoadReaderMaker maker);

} // namespace izav
