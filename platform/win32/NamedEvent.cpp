// Named events over POSIX named semaphores, which Linux keeps as "sem.<name>" in /dev/shm.
#include "platform/win32/NamedEvent.h"

#include "platform/win32/RuntimeFolder.h"

#include <climits>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pmwin32 {

std::string namedEventSystemName(const std::string& name)
{
    return "/PictoMender-" + std::to_string(::geteuid()) + "-event-" + fileSafeName(name);
}

bool setNamedEvent(const std::string& name)
{
    if (name.empty())
        return false;
    const std::string systemName = namedEventSystemName(name);
    if (systemName.size() > NAME_MAX - 4)
        return false;
    // Only the user's own: another user's semaphore is nobody we answer.
    struct stat st;
    const std::string file = "/dev/shm/sem." + systemName.substr(1);
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    sem_t* event = ::sem_open(systemName.c_str(), 0);
    if (event == SEM_FAILED)
        return false;
    const bool set = ::sem_post(event) == 0;
    ::sem_close(event);
    return set;
}

} // namespace pmwin32
