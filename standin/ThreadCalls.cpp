// The client's version and its thread package: process set-up and thread
// keys, whose values each thread keeps for itself.
#include "Exports.h"

#include "Call.h"

#include <pthread.h>
#include <utility>

using namespace oci;
using namespace standin;

namespace {

// A 19c client, the oldest that every caller of this program accepts, unless
// a fault says otherwise.
constexpr ClientRelease defaultRelease{19, 19};

// The environment of `hndl`, an environment or session handle, which owns
// its thread keys; the thread package must be set up first.
EnvHandle &keyOwner(Call &call, void *hndl, Error *err)
{
    // Taken first so that the raises below report through the caller's error handle.
    call.useErrorHandle(err);
    const Handle *owner = call.state().handles.find(hndl);
    if (!owner || (owner->type != HTYPE_ENV && owner->type != HTYPE_SESSION))
        raiseInvalidHandle("thread keys belong to an environment or a session");
    // An owner of the right type still raises 1010 until OCIThreadProcessInit has run.
    if (!call.state().threadsInitialised)
        raise(1010);
    // The handle is fetched again under the type it was found with, so a session yields its
    // environment.
    return *call.handleOfType(hndl, owner->type).env;
}

ThreadKeyHandle &threadKey(Call &call, void *hndl, Error *err, const void *key)
{
    // The owner is only validated. The key is looked up on its own and is not matched to that
    // environment.
    keyOwner(call, hndl, err);
    return call.handle<ThreadKeyHandle>(key);
}

} // namespace

void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *portUpdate)
{
    // The function returns void, so runCall's result is dropped and failures reach the caller only
    // through runCall's own effects.
    runCall("OCIClientVersion", nullptr, [&](Call &call) {
        const ClientRelease release = call.state().faults.clientRelease.value_or(defaultRelease);
        // Null out-pointers are skipped. Major and minor come from a clientRelease fault or 19.19,
        // and update, patch and port update are always 0.
        for (auto [out, value] : {std::pair{major, release.major}, {minor, release.minor}, {update, 0}, {patch, 0},
                                  {portUpdate, 0}}) {
            if (out)
                *out = value;
        }
        return SUCCESS;
    });
}

void OCIThreadProcessInit()
{
    runCall("OCIThreadProcessInit", nullptr, [](Call &call) {
        // Setting the flag again is harmless, so repeated initialisation is accepted.
        call.state().threadsInitialised = true;
        return SUCCESS;
    });
}

sword OCIThreadKeyInit(void *hndl, Error *err, ThreadKey **key, signature::ThreadKeyDestructor *destFn)
{
    return runCall("OCIThreadKeyInit", nullptr, [&](Call &call) {
        EnvHandle &env = keyOwner(call, hndl, err);
        if (!key)
            raiseInvalidHandle("nowhere to return the key");
        pthread_key_t systemKey;
        // destFn is passed straight to pthread as the key's destructor, and a failed create raises
        // 4030.
        if (pthread_key_create(&systemKey, destFn) != 0)
            raise(4030);
        // The key handle is tied to the owning environment found by keyOwner.
        auto &made = call.state().handles.add<ThreadKeyHandle>(&env, systemKey);
        *key = static_cast<ThreadKey *>(addressOf(made));
        return SUCCESS;
    });
}

sword OCIThreadKeyDestroy(void *hndl, Error *err, ThreadKey **key)
{
    return runCall("OCIThreadKeyDestroy", nullptr, [&](Call &call) {
        // A null key pointer is rejected before any handle is resolved. On success the handle is
        // removed and the caller's pointer is nulled.
        if (!key)
            raiseInvalidHandle("no key to destroy");
        call.state().handles.remove(threadKey(call, hndl, err, *key));
        *key = nullptr;
        return SUCCESS;
    });
}

sword OCIThreadKeyGet(void *hndl, Error *err, ThreadKey *key, void **pValue)
{
    return runCall("OCIThreadKeyGet", nullptr, [&](Call &call) {
        const ThreadKeyHandle &found = threadKey(call, hndl, err, key);
        // The key is validated before the out-pointer, so a bad key reports first.
        if (!pValue)
            raise(24328);
        *pValue = pthread_getspecific(found.key);
        return SUCCESS;
    });
}

sword OCIThreadKeySet(void *hndl, Error *err, ThreadKey *key, void *value)
{
    return runCall("OCIThreadKeySet", nullptr, [&](Call &call) {
        // Any pthread_setspecific failure maps to 4030, as a failed key creation does.
        if (pthread_setspecific(threadKey(call, hndl, err, key).key, value) != 0)
            raise(4030);
        return SUCCESS;
    });
}
