// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>

#include <utility>

// The one instance of `T` that the whole process reaches through T's class operations, as a
// Cocoa class's shared instance. Either it is made at first need by get(true), and then kept
// until the application object goes, which takes it down while it can still close the
// instance's windows; or another object makes and owns it, and it is registered for its life.
// A class whose constructor or destructor is private befriends QMSharedInstance<T>.
template<class T> class QMSharedInstance
{
public:
    // The instance, or nullptr; with `create`, made first when there is none.
    static T *get(bool create = false)
    {
        if (!s_instance && create) {
            s_instance = new T;
            qAddPostRoutine([] { delete std::exchange(s_instance, nullptr); });
        }
        return s_instance;
    }

    // Makes `instance`, made and owned elsewhere, the shared one while this lives.
    class Registration
    {
    public:
        explicit Registration(T *instance)
            : m_instance(instance)
        {
            s_instance = instance;
        }
        ~Registration()
        {
            // A later instance may have taken its place meanwhile.
            if (s_instance == m_instance) {
                s_instance = nullptr;
            }
        }
        Q_DISABLE_COPY_MOVE(Registration)

    private:
        T *m_instance;
    };

private:
    static inline T *s_instance = nullptr;
};
