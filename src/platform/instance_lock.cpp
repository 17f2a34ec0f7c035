/*
 * Words the lock messages once for both systems; the POSIX lock adds the newline itself, since its
 * reader cuts the line there.
 */
#include "platform/instance_lock.h"

namespace quillmark {

std::string HolderLine(const std::string& where, InstanceHolder holder, unsigned long process) {
  return std::string(holder.who) + " (process " + std::to_string(process) + ") holds the lock " + where + ": " +
         std::string(holder.advice);
}

std::string HeldElsewhereLine(const std::string& where) {
  return "another run of the program, or of the same shard of this job, holds the lock " + where;
}

}  // namespace quillmark
