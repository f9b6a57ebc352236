#!/usr/bin/perl
# Runs a transfer tool on pipes as a device runs it at the end of its work: its last bytes
# reach the line only after a pause, and once the tool has ended the line stays open and
# silent for a while (whatever still arrives is read and dropped).
#
#   perl last-word.pl --marks FILE [--pause MS] [--keep MS] [--before HEX] [--after HEX]
#                     [--lose] -- TOOL ARGS...
#
# --before: a pattern (a Perl regular expression, written in hex so that it passes any
#           command line whole); output of the tool that matches it waits out the pause.
# --after:  a pattern; output that the tool writes after input matching it (since its last
#           output) waits out the pause.
# --lose:   the last bytes never reach the line after their pause, as a tool's own flush at
#           its exit can lose them.
# The marks file gets "paused N" for every pause, "lost N" for last bytes lost, and, once the
# tool has ended and all its output has gone, "end MS STATUS" with the monotonic clock in
# milliseconds.
use strict;
use warnings;
use Getopt::Long;
use IO::Select;
use FindBin;
use lib $FindBin::Bin;
use ToolOnPipes;
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC usleep);

my ($marks, $before, $after, $lose);
my ($pauseMs, $keepMs) = (1200, 10000);
GetOptions('marks=s' => \$marks, 'pause=i' => \$pauseMs, 'keep=i' => \$keepMs,
           'before=s' => \$before, 'after=s' => \$after, 'lose' => \$lose) or die "bad options\n";
my @tool = @ARGV;
die "no marks file or no tool\n" unless defined $marks && @tool;
$before = pack('H*', $before) if defined $before;
$after = pack('H*', $after) if defined $after;

sub now { int(clock_gettime(CLOCK_MONOTONIC) * 1000) }
open(my $log, '>>', $marks) or die "$marks: $!\n";
$log->autoflush(1);

my ($pid, $toTool, $fromTool) = start_tool(@tool);

my $lines = IO::Select->new(\*STDIN, $fromTool);
my $input = ''; # what the tool got since its last output
my $toolOpen = 1;
while ($toolOpen) {
    for my $fh ($lines->can_read()) {
        my $n = sysread($fh, my $data, 65536);
        if (fileno($fh) == fileno(STDIN)) {
            if (!$n) {
                $lines->remove(\*STDIN);
                close($toTool);
                next;
            }
            $input .= $data;
            $input = substr($input, -4096) if length $input > 4096;
            put($toTool, $data);
            next;
        }
        if (!$n) {
            $toolOpen = 0;
            last;
        }
        if ((defined $before && $data =~ /$before/s) || (defined $after && $input =~ /$after/s)) {
            usleep($pauseMs * 1000);
            print $log "paused ", length($data), "\n";
            if ($lose) {
                print $log "lost ", length($data), "\n";
                $input = '';
                next;
            }
        }
        $input = '';
        put(\*STDOUT, $data);
    }
}
close($toTool);
waitpid($pid, 0);
my $status = $? >> 8;
print $log "end ", now(), " $status\n";

my $until = now() + $keepMs;
my $line = IO::Select->new(\*STDIN);
while ((my $left = $until - now()) > 0) {
    next unless $line->can_read($left / 1000);
    last unless sysread(STDIN, my $data, 65536); # the line itself is gone
}
exit $status;
