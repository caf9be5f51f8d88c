/*
 * Runs posted jobs on a second thread whose EGL context shares objects with the window's. Start
 * records the caller's display, context and config, and Run builds the matching context on the new
 * thread. Post queues a job and Wait either sleeps until the loader has finished it or takes it
 * back and runs it on the caller. The queue, job states and flags change under mutex_; wake_
 * rouses the loader, done_ those waiting on it. In a forked child the thread does not exist, so
 * the process id is compared before the mutex is touched.
 */
#include "platform/render/GlLoader.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Gl.h"

namespace fd {

// A job goes Queued, Running, Done on the loader, or straight from Queued to Done when Wait claims
// it.
struct GlLoader::Job {
  enum class State { Queued, Running, Done };
  std::function<void()> run;
  State state = State::Queued;
};

struct GlLoader::Native {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext share = EGL_NO_CONTEXT;
  EGLContext context = EGL_NO_CONTEXT;
  EGLint configId = 0;
  EGLenum api = EGL_OPENGL_API;
  bool es = false;
};

std::shared_ptr<GlLoader> GlLoader::Start() {
  // SDL's X11 windows use GLX unless told otherwise: no EGL context to share with there, and
  // asking would load the EGL library for nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (std::strcmp(driver, "x11") == 0 && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE)))
    return nullptr;
  if (std::getenv("FIVEDAYS_NO_GL_LOADER") || !epoxy_has_egl()) return nullptr;
  auto n = std::make_unique<Native>();
  // What is current on the calling thread becomes the share partner, so the window's context must
  // be current here.
  n->display = eglGetCurrentDisplay();
  n->share = eglGetCurrentContext();
  if (n->display == EGL_NO_DISPLAY || n->share == EGL_NO_CONTEXT) return nullptr;
  if (!epoxy_has_egl_extension(n->display, "EGL_KHR_surfaceless_context")) return nullptr;
  EGLint type = 0;
  if (!eglQueryContext(n->display, n->share, EGL_CONFIG_ID, &n->configId) ||
      !eglQueryContext(n->display, n->share, EGL_CONTEXT_CLIENT_TYPE, &type))
    return nullptr;
  n->api = static_cast<EGLenum>(type);
  n->es = !epoxy_is_desktop_gl();
  std::shared_ptr<GlLoader> loader(new GlLoader);
  loader->native_ = std::move(n);
  loader->pid_ = static_cast<int>(getpid());
  // native_ and pid_ are set before the thread starts, since Run reads native_ at once.
  loader->thread_ = std::make_unique<std::thread>([l = loader.get()] { l->Run(); });
  return loader;
}

GlLoader::~GlLoader() { Stop(); }

void GlLoader::Run() {
  Native& n = *native_;
  // The same kind of context as the window's: GL 3.3 core, or GLES 3.0.
  const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint es[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
  auto make = [&] {
    // EGL keeps the bound API per thread, so it is bound here and not in Start.
    bool ok = eglBindAPI(n.api) == EGL_TRUE;
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Asks for the window context's own config by its id, so the two contexts match.
    const EGLint pick[] = {EGL_CONFIG_ID, n.configId, EGL_NONE};
    ok = ok && eglChooseConfig(n.display, pick, &config, 1, &count) && count == 1;
    if (ok) n.context = eglCreateContext(n.display, config, n.share, n.es ? es : desktop);
    ok = ok && n.context != EGL_NO_CONTEXT && eglMakeCurrent(n.display, EGL_NO_SURFACE, EGL_NO_SURFACE, n.context);
    if (!ok) {
      log::Info("no GL loader context (EGL error " + std::to_string(eglGetError()) + "): uploads stay on the frame thread");
      if (n.context != EGL_NO_CONTEXT) eglDestroyContext(n.display, n.context);
      n.context = EGL_NO_CONTEXT;
    }
    return ok;
  };
  auto drop = [&] {
    eglMakeCurrent(n.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(n.display, n.context);
    n.context = EGL_NO_CONTEXT;
  };
  const bool ok = make();
  std::unique_lock lock(mutex_);
  ready_ = ok ? Ready::Yes : Ready::No;
  done_.notify_all();
  if (!ok) return;  // what is queued runs where it is waited for
  const auto due = [&] { return stopping_ || !queue_.empty(); };
  // The lock is held at the top of each pass and released around the slow work: making or dropping
  // the context and running a job.
  for (;;) {
    if (n.context == EGL_NO_CONTEXT) {
      // With no context there is nothing left to free, so this wait has no time limit.
      wake_.wait(lock, due);
    } else if (!wake_.wait_for(lock, std::chrono::seconds(3), due)) {
      // Idle between loads: the context holds a few MB of the driver's; the next load makes it
      // again while its scene is read.
      lock.unlock();
      drop();
#if defined(__GLIBC__)
      malloc_trim(0);  // what the driver freed with it, much of it in this thread's arena
#endif
      lock.lock();
      // A job or a stop may have arrived while the lock was released, so the conditions are tested
      // again.
      continue;
    }
    // Tested before the queue, so jobs still queued at a stop are left for Wait to run.
    if (stopping_) break;
    if (n.context == EGL_NO_CONTEXT) {
      lock.unlock();
      const bool again = make();
      lock.lock();
      if (!again) {
        ready_ = Ready::No;
        done_.notify_all();
        return;
      }
    }
    Ticket job = std::move(queue_.front());
    queue_.pop_front();
    job->state = Job::State::Running;
    // Wakes WaitBegun, which needs only the Running state.
    done_.notify_all();
    lock.unlock();
    job->run();
    // Done must not be seen before the GPU has completed the work, or the other context could use
    // half-made objects.
    glFinish();
    gl::CheckError("loader");
    lock.lock();
    job->state = Job::State::Done;
    // Frees what the job captured, even if its ticket is kept for long.
    job->run = nullptr;
    done_.notify_all();
  }
  ready_ = Ready::No;
  lock.unlock();
  if (n.context != EGL_NO_CONTEXT) drop();
}

GlLoader::Ticket GlLoader::Post(std::function<void()> job) {
  auto t = std::make_shared<Job>();
  t->run = std::move(job);
  std::lock_guard lock(mutex_);
  queue_.push_back(t);
  wake_.notify_one();
  return t;
}

void GlLoader::Wait(const Ticket& ticket) {
  if (!ticket) return;
  std::function<void()> run;
  if (static_cast<int>(getpid()) != pid_) {
    // A fork's child: the loader thread is not there, and whatever it held is not either.
    if (ticket->state == Job::State::Queued) run = std::move(ticket->run);
    ticket->state = Job::State::Done;
  } else {
    std::unique_lock lock(mutex_);
    if (ticket->state == Job::State::Queued) {
      // Taken out under the lock, so the loader cannot pop a ticket whose function has been moved
      // away.
      queue_.erase(std::remove(queue_.begin(), queue_.end(), ticket), queue_.end());
      ticket->state = Job::State::Done;
      run = std::move(ticket->run);
    } else {
      // A job already running is finished even when a stop is requested, because the loader looks
      // at stopping_ only between jobs.
      done_.wait(lock, [&] { return ticket->state == Job::State::Done; });
    }
  }
  // Runs after the lock is released, so other threads can post or wait meanwhile. It stays empty
  // when the loader did the job.
  if (run) run();
}

bool GlLoader::WaitBegun(const Ticket& ticket) {
  if (!ticket || static_cast<int>(getpid()) != pid_) return false;
  std::unique_lock lock(mutex_);
  // Three ways out: the job has left the queue, the loader has no context to offer, or it is
  // stopping. The state alone then decides the answer.
  done_.wait(lock, [&] { return ticket->state != Job::State::Queued || ready_ == Ready::No || stopping_; });
  return ticket->state != Job::State::Queued;
}

bool GlLoader::WaitReady() {
  if (static_cast<int>(getpid()) != pid_) return false;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return ready_ != Ready::Pending || stopping_; });
  return ready_ == Ready::Yes && !stopping_;
}

void GlLoader::Stop() {
  if (!thread_) return;
  if (static_cast<int>(getpid()) != pid_) {
    // Joining a thread that exists only in the parent would never return.
    (void)thread_.release();
    return;
  }
  {
    // Set under the lock, so the loader cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    done_.notify_all();
  }
  thread_->join();
  // With the pointer cleared, a second Stop, such as the destructor's, returns at once.
  thread_.reset();
}

}  // namespace fd
