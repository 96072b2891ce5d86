// Installs a process-wide service (the application, the notifier, the device
// link, the translator, the progress host) for the lifetime of a scope and
// puts back the one it replaced, also on an early return or an exception.
// Installers nest like scopes: the last one made is the first one undone.
#pragma once

namespace izav {

template <typename T, T* (*Install)(T*)> class CScopedInstall {
public:
    // `service` is not owned; nullptr installs "none" for the scope.
    explicit CScopedInstall(T* service) : m_previous(Install(service)) {}
    ~CScopedInstall() { Install(m_previous); }
    CScopedInstall(const CScopedInstall&) = delete; // one restore per install
    CScopedInstall& operator=(const CScopedInstall&) = delete;

    T* Previous() const { return m_previous; }

private:
    T* m_previous;
};

} // namespace izav
