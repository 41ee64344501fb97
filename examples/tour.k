% A tour of KORVEX. Run it with: scripts/run examples/tour.k
%
% A statement without a semicolon shows its value. The checks with assert make the tour a test too.

format compact

% Work in a fresh folder, which the last line removes. cd returns the one that it leaves.
[status, scratch] = system('mktemp -d');
assert(status == 0);
scratch = strtrim(scratch);
origin = cd(scratch);

heading('The language')

% Numbers come in arrays, indexed from 1. Operators work element by element.
squares = (1:5) .^ 2
grid = [1 2 3; 4 5 6];
grid(:, end + 1) = sum(grid, 2)
assert(isequal(squares(squares > 10), [16 25]));

% Integer classes saturate, and numbers may be complex.
brightest = uint8(200) + [10 100]
assert((1 + 2i) * (1 - 2i) == 5);

% Cells hold anything, structs hold it by name, and both grow when they are assigned to.
planets = {'Mercury', 'Venus'};
planets{end + 1} = 'Earth'
probe.name = 'Wanderer';
probe.visits(2).planet = planets{2};
probe

% Functions are values. An anonymous one keeps the variables that it names.
prefix = 'to ';
route = cellfun(@(name) [prefix upper(name)], planets, 'UniformOutput', false)

% Loops and conditions.
letters = 0;
for planet = planets
    if strcmp(planet{1}, 'Earth'), break, end
    letters = letters + numel(planet{1});
end
assert(letters == 12);

% An error can be caught under a name, as lasterror gives it.
try
    squares(6)
catch problem
    fprintf('Caught %s: %s\n', problem.identifier, problem.message);
end

heading('Text and patterns')

% Most text builtins take one text or a cell of them.
names = strtrim({'  Ada ', 'grace  '})
assert(isequal(strcmpi(names, 'Grace'), [false true]));
assert(isequal(strfind('banana', 'ana'), [2 4]));

% A word chooses what regexp returns. Named tokens come back as a struct.
settings = regexp('width=80 height=24', '(?<key>\w+)=(?<value>\d+)', 'names');
settings(2)
fields = regexp('red, green;blue', '[,;] *', 'split')

% A replacement can use the tokens, and compute with them.
swapped = regexprep('lovelace, ada', '(\w+), (\w+)', '$2 $1');
capitalised = regexprep(swapped, '\<\w', '${upper($0)}')
assert(strcmp(capitalised, 'Ada Lovelace'));

heading('Formatted text')

% A format repeats until the values are used up, and sscanf reads such text back.
readings = sprintf('%d:%.2f;', [1 2 3; 20.5 21.25 19])
table = sscanf(readings, '%d:%f;', [2 Inf])
assert(table(2, 2) == 21.25);
labels = sprintfc('%03d', [7 42])

heading('Errors and warnings')

% A warning with an identifier can be silenced, or made an error. The old state restores it.
before = warning('error', 'tour:lowFuel');
try
    warning('tour:lowFuel', 'Only %d%% of the fuel is left.', 5);
catch
    fprintf('Caught: %s\n', lasterr);
end
warning(before);

heading('Maps and argument parsing')

% A Map keeps values under keys, in the order of the keys.
moons = containers.Map({'Earth', 'Mars'}, {1, 2});
moons('Venus') = 0
assert(isequal(keys(moons), {'Earth', 'Mars', 'Venus'}) && ~moons.isKey('Pluto'));

% It is a handle, so a copy of the variable is the same Map. Concatenation makes a new one.
same = moons;
remove(same, 'Venus');
outer = [moons; containers.Map('Neptune', 16)];
assert(moons.Count == 2 && outer('Neptune') == 16);

% private/describe_series.k reads its arguments with an inputParser, and checks them with
% validateattributes.
describe_series([20.5 21 23], 2, 'unit', 'degrees')
try
    describe_series([20.5 NaN])
catch
    fprintf('%s\n', lasterr);
end

heading('Files')

% A file has a byte order and a character set. This one holds a line, a number and packed bits.
fid = fopen('sample.bin', 'w+', 'big-endian', 'ISO-8859-1');
fwrite(fid, ['Café' 10], 'char');
fwrite(fid, -2, 'int16');
fwrite(fid, [1 2 3 4], 'ubit4');

% Read it back as it was written, then look at its last four bytes.
fseek(fid, 0, 'bof');
assert(isequal(fgets(fid), ['Café' 10]));
number = fread(fid, 1, '*int16')
nibbles = fread(fid, [2 Inf], 'ubit4')
fseek(fid, -4, 'eof');
fprintf('%02X ', fread(fid));
fprintf('%s\n', ferror(fid));
fclose(fid);

heading('Delimited text')

fid = fopen('stations.csv', 'w+');
fprintf(fid, 'station,height,note\n');
fprintf(fid, 'Zugspitze,2962,"cold, windy"\n# closed in winter\nSäntis,NA,\nBrocken,1141,fog\n');

% textscan gives a cell with one column for each conversion. %q reads a field that may be quoted.
fseek(fid, 0, 'bof');
columns = textscan(fid, '%s%f%q', 'delimiter', ',', 'headerlines', 1, ...
                   'commentstyle', '#', 'treatAsEmpty', 'NA');
fclose(fid);
heights = columns{2}'
notes = columns{3}'
assert(strcmp(columns{1}{2}, 'Säntis'));

heading('The workspace')

% A data file keeps values of any class, and can be listed without loading it.
readings = [1.5 2.5; 3.5 4.5];
units = containers.Map({'t', 'p'}, {'K', 'hPa'});
save experiment readings units
offset = 273.15;
toKelvin = @(celsius) celsius + offset;
save experiment toKelvin -append
whos -file experiment

clear readings offset toKelvin
load experiment readings to*
assert(toKelvin(readings(1)) == 1.5 + 273.15);

% A text file holds one matrix, for other programs to read.
save readings.txt readings -ascii
assert(isequal(load('readings.txt'), readings));

heading('The file system')

% Any character can be part of a name. Only a star that you type is special.
mkdir('drafts/old')
status = system('echo one > "drafts/it''s.txt"; echo two > drafts/notes.txt');
copyfile('drafts/*.txt', 'backup')
dir backup
entry = dir('backup/notes.txt');
assert(entry.bytes == 4 && ~entry.isdir);

% With outputs, a failure is an answer and not an error.
fileattrib('backup/notes.txt', '-w')
[ok, message, id] = movefile('drafts/notes.txt', 'backup');
fprintf('%d %s\n', ok, id);
assert(movefile('drafts/notes.txt', 'backup', 'f'));

delete drafts/*.txt

heading('The shell, clocks and counters')

% A line that starts with ! goes to the shell. system also returns the status and the output.
!echo Hello from the shell
started = tic;
[status, output] = system('printf "%s-" a b; exit 3')
assert(toc(started) > 0);

% What does a piece of code take from the heap?
feature('mtic');
block = zeros(100);
usage = feature('mtoc');
assert(usage.LargestAllocated >= 8 * numel(block));

heading('Help and code analysis')

% which and exist tell what a name means; with arguments, which tells what that call would run.
which strtrim
which keys(containers.Map)
assert(exist('strtrim') == 5 && exist('inputParser') == 8);

% Without a name, dbtype prints from the running file.
dbtype 1

% Code can be looked at without running it: here, the kinds of the nodes of a statement.
kinds = ktree;
nodes = ktree('total = total + 1;');
fprintf('%s ', kinds{nodes(:, 1)});
fprintf('\n');
assert(isequal(xktok({'x = [1 ...'; '2];'; '% done'}), [1; 1; 0]));

cd(origin);
rmdir(scratch, 's')
