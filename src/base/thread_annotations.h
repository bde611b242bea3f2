// Annotations for clang's thread-safety analysis (-Wthread-safety): which lock
// guards a member, which locks a function needs, takes or gives back, and the order
// in which locks are taken. Under clang they become attributes the compiler checks
// (scripts/thread-safety.sh builds with the warnings as errors); other compilers see
// nothing.
#pragma once

#if defined(__clang__)
#define CORVAN_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define CORVAN_THREAD_ANNOTATION(attribute)
#endif

// --- types
// A class whose objects are locks; `kind` names them in messages ("mutex").
#define CAPABILITY(kind) CORVAN_THREAD_ANNOTATION(capability(kind))
// A class that holds a lock from construction to destruction (a scoped guard).
#define SCOPED_CAPABILITY CORVAN_THREAD_ANNOTATION(scoped_lockable)

// --- data
// The member is read with `lock` held (shared or exclusive) and written with it held
// exclusively.
#define GUARDED_BY(lock) CORVAN_THREAD_ANNOTATION(guarded_by(lock))
// As GUARDED_BY, for what the pointer or smart pointer member points to.
#define PT_GUARDED_BY(lock) CORVAN_THREAD_ANNOTATION(pt_guarded_by(lock))
// Lock order: this lock is taken only after (or before) the ones named.
#define ACQUIRED_AFTER(...) CORVAN_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) CORVAN_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))

// --- functions
// The caller must hold the locks, exclusively or at least shared.
#define REQUIRES(...) CORVAN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) CORVAN_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// The caller must not hold the locks (the function takes them itself).
#define EXCLUDES(...) CORVAN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function takes the locks and returns holding them (no argument: the object
// itself, for a lock's own methods).
#define ACQUIRE(...) CORVAN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) CORVAN_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
// The function gives back locks the caller held (exclusive, shared, or either).
#define RELEASE(...) CORVAN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) CORVAN_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) CORVAN_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
// The function takes the locks when it returns `result` (true for a try_lock).
#define TRY_ACQUIRE(...) CORVAN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE_SHARED(...) CORVAN_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))
// After the call the analysis takes the lock as held (checked at run time, if at all,
// by the function itself).
#define ASSERT_CAPABILITY(lock) CORVAN_THREAD_ANNOTATION(assert_capability(lock))
#define ASSERT_SHARED_CAPABILITY(lock) CORVAN_THREAD_ANNOTATION(assert_shared_capability(lock))
// The function returns a reference to `lock`.
#define RETURN_CAPABILITY(lock) CORVAN_THREAD_ANNOTATION(lock_returned(lock))
// The function is not checked; say why beside it.
#define NO_THREAD_SAFETY_ANALYSIS CORVAN_THREAD_ANNOTATION(no_thread_safety_analysis)
